// CellPasses with a memory of the neighbourhoods already seen. What the three
// map words around a single-flag cell say (engine/quiet_cells.h) depends on
// those words alone, and a cel frame repeats few of them: its 150 k
// single-flag cells at 3840 x 2160 show about 3 k different neighbourhoods,
// the commonest 64 covering nine in ten cells. A small table, indexed by a
// hash of the words, keeps the word part of the answer; a hit costs a hash
// and a compare instead of the full test. The cells beyond the words (second
// stair cells, the cell two rows up) are still read at every cell that
// needs them, so every answer is exactly CellPasses's.
//
// The table lives for one frame, on the stack of the main loop. Tests take
// a table of two slots, where neighbourhoods keep displacing each other.
#pragma once
#include <array>
#include <cstdint>

#include "engine/edge_map.h"
#include "engine/inlining.h"
#include "engine/quiet_cells.h"

namespace lunsen {

template <int kSlotBits>
class BasicPassMemo {
    static_assert(kSlotBits >= 1 && kSlotBits <= 16);

public:
    // CellPasses(map, x, y, flags), for a cell inside the image.
    LUNSEN_ALWAYS_INLINE uint32_t Passes(const EdgeMap& map, int32_t x, int32_t y, uint8_t flags) {
        const uint8_t steps = flags & (EdgeRight | EdgeDown);
        if (steps == 0) return kEveryPass;
        const uint32_t u = MapWord(map, x, y - 1), l = MapWord(map, x, y), d = MapWord(map, x, y + 1);
        Entry& e = entries_[Slot(u, l, d)];
        if (e.u != u || e.l != l || e.d != d) Fill(e, steps, u, l, d);  // an empty slot never matches
        if (e.words < quiet::kFirstWalker) return e.words;              // nothing beyond the words to read
        return quiet::ResolveStep(steps, e.words, map, x, y);
    }

private:
    struct Entry {
        uint32_t u = 0, l = 0, d = 0;
        uint32_t words = 0;  // StepWords of u, l, d
    };

    // A neighbourhood not in the table. Kept out of line, so that the lookup
    // itself stays small enough to be expanded in the main loop.
    LUNSEN_NOINLINE static void Fill(Entry& e, uint8_t steps, uint32_t u, uint32_t l, uint32_t d) {
        e = Entry{u, l, d, quiet::StepWords(steps, u, l, d)};
    }

    static uint32_t Slot(uint32_t u, uint32_t l, uint32_t d) {
        return ((u * 0x9e3779b1u) ^ (l * 0x85ebca77u) ^ (d * 0xc2b2ae3du)) >> (32 - kSlotBits);
    }

    std::array<Entry, 1u << kSlotBits> entries_{};
};

// 512 slots of 16 bytes: 8 KB of stack, nine in ten cells of a cel frame found.
using PassMemo = BasicPassMemo<9>;

}  // namespace lunsen
