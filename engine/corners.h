// The corner restores (steps 4, 8 and 9): small arrangements of steps where
// earlier blends went too far, so one pixel is pulled halfway back to its own
// source colour. Reads only the map to decide, then one input pixel; writes
// at most one output pixel per pass.
//
// Each pattern lists flags that must be set, then flags that must be clear,
// at offsets from (x, y); they are tested in that order and the first
// failing one ends the pattern. Patterns of a pass are tried in order and
// the first match restores its target. Cells outside the image (rows -2 and
// -3 included) read as clear.
#pragma once
#include <array>
#include <cstdint>

#include "engine/edge_map.h"
#include "engine/frame.h"

namespace lunsen {

struct FlagAt {
    int8_t dx, dy;
    uint8_t flag;
};

struct CornerPattern {
    std::array<FlagAt, 7> set;
    int8_t setCount;
    std::array<FlagAt, 3> clear;
    int8_t targetDx, targetDy;
};

template <class F>
bool Matches(const F& f, int32_t x, int32_t y, const CornerPattern& p) {
    for (int i = 0; i < p.setCount; ++i) {
        if (!f.Has(x + p.set[i].dx, y + p.set[i].dy, p.set[i].flag)) return false;
    }
    for (const FlagAt& c : p.clear) {
        if (f.Has(x + c.dx, y + c.dy, c.flag)) return false;
    }
    return true;
}

template <class F, size_t N>
void RestoreFirstMatch(const F& f, int32_t x, int32_t y, const std::array<CornerPattern, N>& patterns) {
    for (const CornerPattern& p : patterns) {
        if (Matches(f, x, y, p)) {
            f.Restore(x + p.targetDx, y + p.targetDy, F::Px::kHalf);
            return;
        }
    }
}

namespace corner {
constexpr uint8_t R = EdgeRight, D = EdgeDown, DD = EdgeDiagDown, DU = EdgeDiagUp;
}  // namespace corner

// At an EdgeRight cell.
inline constexpr std::array<CornerPattern, 3> kRightCornerPatterns{{
    {{{{0, -1, corner::D}, {-1, -1, corner::D}, {-1, 0, corner::D}, {-2, 0, corner::R},
       {-2, -1, corner::D}, {-2, -1, corner::R}, {-2, -2, corner::D}}},
     7,
     {{{0, 0, corner::DD}, {-1, 0, corner::R}, {-2, -1, corner::DD}}},
     -1, 0},
    {{{{-1, 0, corner::R}, {0, -1, corner::D}, {0, -1, corner::R}, {1, -1, corner::D},
       {1, -1, corner::R}, {0, -2, corner::R}, {1, -3, corner::R}}},
     7,
     {{{0, -1, corner::DU}, {1, -2, corner::D}, {1, -3, corner::DU}}},
     1, -1},
    {{{{-1, 0, corner::R}, {0, -1, corner::D}, {-1, -1, corner::R}, {-1, -1, corner::D},
       {-2, -1, corner::R}, {-1, -2, corner::R}, {-1, -3, corner::D}}},
     7,
     {{{-1, -1, corner::DD}, {-1, -2, corner::D}, {-2, -3, corner::DD}}},
     -1, -1},
}};

// At an EdgeDown cell.
inline constexpr std::array<CornerPattern, 3> kDownCornerPatterns{{
    {{{{0, -1, corner::D}, {0, -1, corner::R}, {1, -1, corner::D}, {1, -2, corner::D},
       {-1, -1, corner::D}, {-2, 0, corner::R}}},
     6,
     {{{0, -1, corner::DU}, {-1, 0, corner::R}, {-2, 0, corner::DU}}},
     0, 0},
    {{{{-1, 0, corner::R}, {0, -1, corner::D}, {-1, -1, corner::D}, {-1, -1, corner::R},
       {-1, -2, corner::D}, {-2, -1, corner::D}, {-3, -1, corner::R}}},
     7,
     {{{-1, -1, corner::DD}, {-2, -1, corner::R}, {-3, -2, corner::DD}}},
     -1, -1},
    {{{{-1, 0, corner::R}, {-1, -1, corner::R}, {0, -1, corner::R}, {0, -2, corner::D},
       {-1, -2, corner::R}, {-1, -2, corner::D}, {-2, -2, corner::R}}},
     7,
     {{{0, -1, corner::D}, {-1, -2, corner::DD}, {0, 0, corner::DD}}},
     0, -1},
}};

// At a cell with both EdgeRight and EdgeDown.
inline constexpr std::array<CornerPattern, 2> kBothCornerPatterns{{
    {{{{0, -1, corner::R}, {0, -1, corner::D}, {1, -1, corner::D}, {1, -2, corner::D},
       {2, -1, corner::R}, {2, -1, corner::D}}},
     6,
     {{{1, -1, corner::R}, {2, -2, corner::DU}, {0, -1, corner::DU}}},
     1, -1},
    {{{{0, -1, corner::R}, {0, -2, corner::R}, {-1, -1, corner::R}, {0, -2, corner::D},
       {1, -2, corner::D}, {1, -2, corner::R}}},
     6,
     {{{0, -1, corner::D}, {0, -2, corner::DU}, {-1, 0, corner::DU}}},
     0, -1},
}};

template <class F>
void RightCornerRestore(const F& f, int32_t x, int32_t y) {
    RestoreFirstMatch(f, x, y, kRightCornerPatterns);
}
template <class F>
void DownCornerRestore(const F& f, int32_t x, int32_t y) {
    RestoreFirstMatch(f, x, y, kDownCornerPatterns);
}
template <class F>
void BothCornerRestore(const F& f, int32_t x, int32_t y) {
    RestoreFirstMatch(f, x, y, kBothCornerPatterns);
}

}  // namespace lunsen
