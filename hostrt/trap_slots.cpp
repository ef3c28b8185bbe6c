/*
 * Gives each empty slot of a host record its own function, with the record and slot fixed at
 * compile time, so a call through the slot can be reported without a lookup. One template is
 * instantiated per owner and slot, and the addresses are collected in constant tables.
 * FillEmptySlots walks a record word by word and asks TrapFor for the address that belongs in each
 * zero word. A new SlotOwner needs a case in both OwnerName and TrapFor.
 */
#include "hostrt/trap_slots.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace hostrt {
namespace {

// The largest record filled here, the utility callbacks, has 69 words.
constexpr size_t kMaxSlots = 72;

const char* OwnerName(SlotOwner owner) {
    switch (owner) {
    case SlotOwner::InteractCallbacks: return "in_data->inter";
    case SlotOwner::UtilCallbacks: return "in_data->utils";
    case SlotOwner::AnsiSuite: return "\"PF ANSI Suite\"";
    case SlotOwner::WorldTransformSuite: return "\"PF World Transform Suite\"";
    case SlotOwner::ParamUtilsSuite: return "\"PF Param Utils Suite\"";
    case SlotOwner::AppSuite: return "\"PF AE App Suite\"";
    }
    return "a host record";
}

template <SlotOwner Owner, size_t Slot>
void TrapSlot() {
    std::fprintf(stderr,
                 "hostsim: the plug-in called slot %zu (byte %zu) of %s, which this host "
                 "does not provide\n",
                 Slot, Slot * sizeof(void*), OwnerName(Owner));
    // abort() need not flush streams, so the message is pushed out first.
    std::fflush(stderr);
    std::abort();
}

template <SlotOwner Owner, size_t... Slots>
constexpr std::array<Trap, sizeof...(Slots)> MakeTraps(std::index_sequence<Slots...>) {
    return {&TrapSlot<Owner, Slots>...};
}

// Being constexpr, the tables are ready before dynamic initialisation, when WithTraps may already
// run for a namespace-scope suite such as kWorldTransformSuite1.
template <SlotOwner Owner>
constexpr std::array<Trap, kMaxSlots> kTraps = MakeTraps<Owner>(std::make_index_sequence<kMaxSlots>{});

}  // namespace

Trap TrapFor(SlotOwner owner, size_t slot) {
    if (slot >= kMaxSlots) std::abort();
    switch (owner) {
    case SlotOwner::InteractCallbacks: return kTraps<SlotOwner::InteractCallbacks>[slot];
    case SlotOwner::UtilCallbacks: return kTraps<SlotOwner::UtilCallbacks>[slot];
    case SlotOwner::AnsiSuite: return kTraps<SlotOwner::AnsiSuite>[slot];
    case SlotOwner::WorldTransformSuite: return kTraps<SlotOwner::WorldTransformSuite>[slot];
    case SlotOwner::ParamUtilsSuite: return kTraps<SlotOwner::ParamUtilsSuite>[slot];
    case SlotOwner::AppSuite: return kTraps<SlotOwner::AppSuite>[slot];
    }
    std::abort();
}

void FillEmptySlots(void* record, size_t bytes, SlotOwner owner) {
    auto* words = static_cast<unsigned char*>(record);
    // Whole words only: with 8-byte pointers, 20 bytes give slots 0 and 1, and the last 4 bytes
    // stay as they are.
    for (size_t slot = 0; slot * sizeof(void*) + sizeof(void*) <= bytes; ++slot) {
        void* word = nullptr;
        std::memcpy(&word, words + slot * sizeof(void*), sizeof word);
        // Any non-zero word counts as provided, and a data field that is zero would receive a trap
        // address too.
        if (word) continue;
        const Trap trap = TrapFor(owner, slot);
        std::memcpy(words + slot * sizeof(void*), &trap, sizeof trap);
    }
}

}  // namespace hostrt
