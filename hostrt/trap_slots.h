// Slots of the host's records that this host does not provide. A real host
// has a function in each; a plug-in that reads a record with a wrong layout
// calls one of them. Here each empty slot points at a trap that names the
// record and slot on stderr and aborts, so such a call fails loudly.
#pragma once
#include <cstddef>
#include <cstring>

namespace hostrt {

enum class SlotOwner {
    InteractCallbacks,
    UtilCallbacks,
    AnsiSuite,
    WorldTransformSuite,
    ParamUtilsSuite,
    AppSuite,
};

// The trap for one pointer-sized slot of `owner`'s record (slot = byte offset / 8).
using Trap = void (*)();
Trap TrapFor(SlotOwner owner, size_t slot);

// Fills every pointer-sized word of `record` that is still zero with its trap.
void FillEmptySlots(void* record, size_t bytes, SlotOwner owner);

template <class Record>
Record WithTraps(Record record, SlotOwner owner) {
    FillEmptySlots(&record, sizeof record, owner);
    return record;
}

}  // namespace hostrt
