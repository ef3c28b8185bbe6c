// The corner restores (passes 4, 8 and 9): small arrangements of steps where
// earlier blends went too far, so one pixel is pulled halfway back to its own
// source colour. Reads only the map to decide, then one input pixel; writes
// at most one output pixel per pass.
//
// Each pattern (engine/flag_patterns.h) lists flags that must be set, then
// flags that must be clear, at offsets from (x, y); they are tested in that
// order and the first failing one ends the pattern. Patterns of a pass are
// tried in order and the first match restores its target. Cells outside the image (rows -2 and
// -3 included) read as clear. Each pattern is drawn above its table as the
// grid of cells it tests around the step cell @ = (x, y): the flags that
// must be set, the ones that must be clear (!), and . for a cell not tested.
#pragma once
#include <array>
#include <cstdint>
#include <utility>

#include "engine/flag_patterns.h"
#include "engine/frame.h"

namespace lunsen {

// The pattern with its set flags outside rows y - 1 .. y + 1 and columns
// x - 2 .. x + 1 tested first: the quiet-cell test has already found the
// part inside those (for some pattern of the pass), so the cells beyond are
// the likelier to fail. The order of pure reads changes no result.
constexpr CornerPattern FarTestsFirst(CornerPattern p) {
    const auto far = [](const FlagAt& t) { return t.dx < -2 || t.dx > 1 || t.dy < -1 || t.dy > 1; };
    CornerPattern q = p;
    int k = 0;
    for (int i = 0; i < p.setCount; ++i)
        if (far(p.set[i])) q.set[k++] = p.set[i];
    for (int i = 0; i < p.setCount; ++i)
        if (!far(p.set[i])) q.set[k++] = p.set[i];
    return q;
}

template <CornerPattern P0, class F>
bool TryRestore(const F& f, int32_t x, int32_t y) {
    constexpr CornerPattern P = FarTestsFirst(P0);
    if (!Matches<P>(f, x, y, std::make_index_sequence<P.setCount>(), std::make_index_sequence<3>())) return false;
    f.Restore(x + P.targetDx, y + P.targetDy, F::Px::kHalf);
    return true;
}

namespace corner {
constexpr uint8_t R = EdgeRight, D = EdgeDown, DD = EdgeDiagDown, DU = EdgeDiagUp;
}  // namespace corner

// At an EdgeRight cell.
//   0. target (x - 1, y)
//          x-2      x-1      x
//     y-2  D        .        .
//     y-1  D R !DD  D        D
//     y    R        D !R     @ !DD
//   1. target (x + 1, y - 1)
//          x-1      x        x+1
//     y-3  .        .        R !DU
//     y-2  .        R        !D
//     y-1  .        D R !DU  D R
//     y    R        @        .
//   2. target (x - 1, y - 1)
//          x-2      x-1      x
//     y-3  !DD      D        .
//     y-2  .        R !D     .
//     y-1  R        R D !DD  D
//     y    .        R        @
// clang-format off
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
// clang-format on

// At an EdgeDown cell.
//   0. target (x, y)
//          x-2      x-1      x        x+1
//     y-2  .        .        .        D
//     y-1  .        D        D R !DU  D
//     y    R !DU    !R       @        .
//   1. target (x - 1, y - 1)
//          x-3      x-2      x-1      x
//     y-2  !DD      .        D        .
//     y-1  R        D !R     D R !DD  D
//     y    .        .        R        @
//   2. target (x, y - 1)
//          x-2      x-1      x
//     y-2  R        R D !DD  D
//     y-1  .        R        R !D
//     y    .        R        @ !DD
// clang-format off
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
// clang-format on

// At a cell with both EdgeRight and EdgeDown.
//   0. target (x + 1, y - 1)
//          x        x+1      x+2
//     y-2  .        D        !DU
//     y-1  R D !DU  D !R     R D
//     y    @        .        .
//   1. target (x, y - 1)
//          x-1      x        x+1
//     y-2  .        R D !DU  D R
//     y-1  R        R !D     .
//     y    !DU      @        .
// clang-format off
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
// clang-format on

template <class F>
void RightCornerRestore(const F& f, int32_t x, int32_t y) {
    TryRestore<kRightCornerPatterns[0]>(f, x, y) || TryRestore<kRightCornerPatterns[1]>(f, x, y) ||
        TryRestore<kRightCornerPatterns[2]>(f, x, y);
}
template <class F>
void DownCornerRestore(const F& f, int32_t x, int32_t y) {
    TryRestore<kDownCornerPatterns[0]>(f, x, y) || TryRestore<kDownCornerPatterns[1]>(f, x, y) ||
        TryRestore<kDownCornerPatterns[2]>(f, x, y);
}
template <class F>
void BothCornerRestore(const F& f, int32_t x, int32_t y) {
    TryRestore<kBothCornerPatterns[0]>(f, x, y) || TryRestore<kBothCornerPatterns[1]>(f, x, y);
}

}  // namespace lunsen
