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
// Each hash names a pair of slots, the one used last first: a neighbourhood
// met again after another took its hash is still found, in the second slot,
// and the two trade places (about half the misses of one slot per hash, for
// the same 512 slots, on a cel frame). Only the first slot is compared in
// line; the second, and filling, are kept out of line.
//
// The table lives for one frame, on the stack of the main loop. Tests take
// a table of two slots (one pair), where neighbourhoods keep displacing each
// other.
#pragma once
#include <array>
#include <cstdint>

#include "engine/edge_map.h"
#include "engine/inlining.h"
#include "engine/quiet_cells.h"

namespace lunsen {

// A table of 2^kSlotBits slots, in pairs.
template <int kSlotBits>
class BasicPassMemo {
    static_assert(kSlotBits >= 1 && kSlotBits <= 16);

public:
    // CellPasses(map, x, y, flags), for a cell inside the image.
    LUNSEN_ALWAYS_INLINE uint32_t Passes(const EdgeMap& map, int32_t x, int32_t y, uint8_t flags) {
        return Passes(map, map.Row(y - 1), map.Row(y), map.Row(y + 1), x, y, flags);
    }
    // The same, given the map rows y - 1, y and y + 1 (the main loop keeps
    // them for the whole row).
    LUNSEN_ALWAYS_INLINE uint32_t Passes(const EdgeMap& map, const uint8_t* up, const uint8_t* row, const uint8_t* down,
                                         int32_t x, int32_t y, uint8_t flags) {
        const uint8_t steps = flags & (EdgeRight | EdgeDown);
        if (steps == 0) return kEveryPass;
        map.CheckFinal(y + 1);
        const uint32_t u = RowWord(up, x), l = RowWord(row, x), d = RowWord(down, x);
        Pair& p = pairs_[Slot(u, l, d)];
        // One branch for the three compares; an empty slot never matches.
        if (((p.last.u ^ u) | (p.last.l ^ l) | (p.last.d ^ d)) != 0) Miss(p, steps, u, l, d);
        if (p.last.words < quiet::kFirstWalker) return p.last.words;  // nothing beyond the words to read
        return quiet::ResolveStep(steps, p.last.words, map, x, y);
    }

private:
    struct Entry {
        uint32_t u = 0, l = 0, d = 0;
        uint32_t words = 0;  // StepWords of u, l, d
    };
    struct Pair {
        Entry last, before;  // the one used last, the other
    };

    // A neighbourhood not in the first slot: found in the second, or filled
    // in; either way it ends up first. Kept out of line, so that the lookup
    // itself stays small enough to be expanded in the main loop, and apart
    // from the fill, so that a find costs little more than a call.
    LUNSEN_NOINLINE static void Miss(Pair& p, uint8_t steps, uint32_t u, uint32_t l, uint32_t d) {
        const Entry found = p.before;
        p.before = p.last;
        if (found.u == u && found.l == l && found.d == d) {
            p.last = found;
        } else {
            Fill(p.last, steps, u, l, d);
        }
    }
    LUNSEN_NOINLINE static void Fill(Entry& e, uint8_t steps, uint32_t u, uint32_t l, uint32_t d) {
        e = Entry{u, l, d, quiet::StepWords(steps, u, l, d)};
    }

    static constexpr int kPairBits = kSlotBits - 1;
    static uint32_t Slot(uint32_t u, uint32_t l, uint32_t d) {
        if constexpr (kPairBits == 0) {
            return 0;
        } else {
            return ((u * 0x9e3779b1u) ^ (l * 0x85ebca77u) ^ (d * 0xc2b2ae3du)) >> (32 - kPairBits);
        }
    }

    std::array<Pair, 1u << kPairBits> pairs_{};
};

// 256 pairs of slots of 16 bytes: 8 KB of stack; about 95 in 100 cells of a
// cel frame found.
using PassMemo = BasicPassMemo<9>;

}  // namespace lunsen
