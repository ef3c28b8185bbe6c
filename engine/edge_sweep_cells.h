// The portable pieces of the edge-flag sweep, shared by every instruction
// set (the vector kernels use them for the row tails): the group word of
// four cells, the ungated cell of the columns after the last group, and the
// last column and last row.
#pragma once
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/edge_map.h"

namespace lunsen::sweep {

// Flag `bit` of cell x + k inside a group word: cell x + k is byte k.
constexpr uint32_t GroupBit(bool set, uint32_t bit, int k) { return static_cast<uint32_t>(set) * (bit << (8 * k)); }

inline void StoreGroup(uint8_t* cells, uint32_t word) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(cells, &word, sizeof word);
    } else {
        for (int k = 0; k < 4; ++k) cells[k] = static_cast<uint8_t>(word >> (8 * k));
    }
}

// Cells x .. x+3 from pixels x .. x+4 of rows y (a) and y+1 (b).
//   a: x   x+1 x+2 x+3 x+4
//   b: x   x+1 x+2 x+3 x+4
// The diagonal tests of the first three cells run only once something has
// been found in the group, at the listed points; the fourth cell's always
// run. In flat areas this saves two tests per pixel, and it is part of what
// the map holds: a cell whose only difference is diagonal stays clear unless
// an earlier test of its group found something, or it is the fourth.
template <class Pixel, class Differ>
inline uint32_t GroupWord(const Pixel* a, const Pixel* b, const Differ& differ) {
    uint32_t w = GroupBit(differ(a[0], a[1]), EdgeRight, 0) | GroupBit(differ(a[1], a[2]), EdgeRight, 1) |
                 GroupBit(differ(a[0], b[0]), EdgeDown, 0) | GroupBit(differ(a[1], b[1]), EdgeDown, 1);
    if (w != 0) {
        w |= GroupBit(differ(a[0], b[1]), EdgeDiagDown, 0);
        w |= GroupBit(differ(a[1], b[0]), EdgeDiagUp, 0);
    }
    w |= GroupBit(differ(a[2], a[3]), EdgeRight, 2) | GroupBit(differ(a[2], b[2]), EdgeDown, 2);
    if (w != 0) {
        w |= GroupBit(differ(a[2], b[1]), EdgeDiagUp, 1);
        w |= GroupBit(differ(a[1], b[2]), EdgeDiagDown, 1);
    }
    w |= GroupBit(differ(a[3], a[4]), EdgeRight, 3) | GroupBit(differ(a[3], b[3]), EdgeDown, 3);
    if (w != 0) {
        w |= GroupBit(differ(a[2], b[3]), EdgeDiagDown, 2);
        w |= GroupBit(differ(a[3], b[2]), EdgeDiagUp, 2);
    }
    w |= GroupBit(differ(a[4], b[3]), EdgeDiagUp, 3);
    w |= GroupBit(differ(a[3], b[4]), EdgeDiagDown, 3);
    return w;
}

// For the vector sweeps, which run all sixteen tests of a group at once:
// the flag bits of the group word that GroupWord's gates let through, by the
// group's right and down finds (bit k of `found`: cell k has EdgeRight or
// EdgeDown). The diagonals of cell 0 count once cells 0..1 found something,
// those of cell 1 once cells 0..2 did, those of cell 2 once any cell did;
// cell 3's always.
constexpr uint32_t GroupGate(uint32_t found) {
    uint32_t keep = 0x03030303u | 0x0c000000u;
    if (found & 0x3) keep |= 0x0000000cu;
    if (found & 0x7) keep |= 0x00000c00u;
    if (found & 0xf) keep |= 0x000c0000u;
    return keep;
}

constexpr std::array<uint32_t, 16> MakeGroupGates() {
    std::array<uint32_t, 16> gates{};
    for (uint32_t m = 0; m < 16; ++m) gates[m] = GroupGate(m);
    return gates;
}
inline constexpr std::array<uint32_t, 16> kGroupGates = MakeGroupGates();

// All four flags of cell x, without any gate (columns after the last group).
template <class Pixel, class Differ>
inline uint8_t CellFlags(const Pixel* a, const Pixel* b, const Differ& differ) {
    return static_cast<uint8_t>(GroupBit(differ(a[0], a[1]), EdgeRight, 0) | GroupBit(differ(a[0], b[0]), EdgeDown, 0) |
                                GroupBit(differ(a[0], b[1]), EdgeDiagDown, 0) |
                                GroupBit(differ(a[1], b[0]), EdgeDiagUp, 0));
}

// Whether the ten pixels a group reads are all the same bytes. Equal pixels
// never differ, so such a group finds nothing, whatever the depth or
// threshold; most groups of a typical frame end here.
//   a[0] == a[1] == ... == a[4]   (each equals the next)
//   b[0..4] == a[0..4]
template <class Pixel>
inline bool Uniform(const Pixel* a, const Pixel* b) {
    return std::memcmp(a, a + 1, 4 * sizeof(Pixel)) == 0 && std::memcmp(a, b, 5 * sizeof(Pixel)) == 0;
}

// One group of four cells, one test at a time, unless its pixels are uniform.
// The cells are zero: only what was found is stored.
template <class Pixel, class Differ>
inline void SweepGroup(const Pixel* a, const Pixel* b, const Differ& differ, uint8_t* cells) {
    if (Uniform(a, b)) return;
    if (const uint32_t word = GroupWord(a, b, differ)) StoreGroup(cells, word);
}

// Columns from `groupEnd` to W - 2 of row y (ungated cells), then the last
// column, which has only the boundary below.
template <class Pixel, class Differ>
inline void SweepRowTail(const Pixel* a, const Pixel* b, int32_t groupEnd, int32_t last, const Differ& differ,
                         uint8_t* cells) {
    for (int32_t x = groupEnd; x < last; ++x) cells[x] = CellFlags(a + x, b + x, differ);
    if (differ(a[last], b[last])) cells[last] = EdgeDown;
}

// Last row: nothing below, so only the boundaries to the right.
template <class Pixel, class Differ>
inline void SweepLastRow(const Pixel* a, int32_t last, const Differ& differ, uint8_t* cells) {
    for (int32_t x = 0; x < last; ++x) {
        if (differ(a[x], a[x + 1])) cells[x] = EdgeRight;
    }
}

// Groups end before column (W - 1) rounded down to a multiple of 4, so a
// group's reads up to column x + 4 stay inside the row.
constexpr int32_t GroupEnd(int32_t width) { return (width - 1) & ~3; }

}  // namespace lunsen::sweep
