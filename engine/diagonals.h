// The diagonal passes: a 45-degree staircase of one-pixel steps leaving
// either end of a boundary segment two pixels long. Reads the map (the walk)
// and the input (sources); writes the output along the walked staircase only.
//
//   VDiagTopRight at (x, y), the vertical boundary | spanning rows y, y + 1:
//                 . . S
//               . S #        S: stair cells, each carrying EdgeDown
//         x | S #  #         the pixel under each S takes up to a third of
//         x | # # #          S's colour; S itself is pulled back to its own
//
// Both weights of a walker share one step over the n moves walked:
// 3276700 / (S * n), or 50 / (S * n) in float.
#pragma once
#include <cstdint>

#include "engine/frame.h"
#include "engine/ramps.h"

namespace lunsen {

// Where a walker starts, what it follows and what it blends, in offsets from
// the pixel (x, y) (start) or from the current stair cell (c, r) (the rest).
struct WalkGeometry {
    int8_t startDx, startDy;
    uint8_t turn;  // the flag every stair cell carries (EdgeDown or EdgeRight)
    uint8_t stop;  // a diagonal flag that blocks the next move
    int8_t stop1Dx, stop1Dy, stop2Dx, stop2Dy;
    int8_t moveDx, moveDy;
    int8_t sourceDx, sourceDy;  // the first blend's source ...
    int8_t targetDx, targetDy;  // ... and target
    bool selfRestore;           // a second blend pulls the source pixel back to itself
};

// Walks the staircase from the start cell and, if it made at least two moves,
// blends along it. Only the first weight ends the loop, and the loop never
// runs past the n stair cells walked, so every pixel it touches lies inside
// the image: each stair cell carries the turn flag, and the targets are the
// cell's neighbour across that flag.
template <WalkGeometry G, class F>
bool DiagonalWalk(const F& f, int32_t x, int32_t y) {
    using Px = typename F::Px;
    const int32_t c0 = x + G.startDx;
    const int32_t r0 = y + G.startDy;
    if (!f.template At<G.startDx, G.startDy>(x, y, G.turn)) return false;

    int32_t c = c0, r = r0, i = -1;
    for (;;) {
        // A walker going down reads the row it moves to, and blends reach it.
        if constexpr (G.moveDy > 0) f.rows->Reach(r + 1);
        if (f.Has(c + G.stop1Dx, r + G.stop1Dy, G.stop) ||  // diagonal block
            f.Has(c + G.stop2Dx, r + G.stop2Dy, G.stop))
            break;
        c += G.moveDx;
        r += G.moveDy;
        ++i;
        if (!f.Has(c, r, G.turn)) break;  // the staircase ends
    }
    if (i <= 0) return false;  // fewer than two moves: not a staircase
    const int32_t n = i + 1;

    const auto step = Px::WalkerStep(f.softness, n);
    auto first = DiagonalRamp(Px::kThird, step, f.bias);
    auto second = DiagonalRamp(Px::kSelfRestore, step, f.bias);
    for (int32_t k = 0; k < n; ++k) {
        const int32_t pc = c0 + k * G.moveDx;
        const int32_t pr = r0 + k * G.moveDy;
        const int32_t sc = pc + G.sourceDx;
        const int32_t sr = pr + G.sourceDy;
        const auto source = f.Source(sc, sr);
        f.Blend(pc + G.targetDx, pr + G.targetDy, source, NextWeight(first));
        if constexpr (G.selfRestore) f.Blend(sc, sr, source, NextWeight(second));
        if (first.done) break;
    }
    return true;
}

// At an EdgeRight cell: the vertical boundary's staircases.
//                                 start     turn       stop at            move    source  target  self
inline constexpr WalkGeometry kVDiagTopRight{1, -1, EdgeDown, EdgeDiagUp, -1, 0, 0, 0, 1, -1, 0, 0, 0, 1, true};
inline constexpr WalkGeometry kVDiagBottomLeft{0, 1, EdgeDown, EdgeDiagUp, -1, 0, 0, 0, -1, 1, 0, 1, 0, 0, false};
inline constexpr WalkGeometry kVDiagTopLeft{0, -1, EdgeDown, EdgeDiagDown, -1, 0, 0, 0, -1, -1, 0, 0, 0, 1, true};
inline constexpr WalkGeometry kVDiagBottomRight{1, 1, EdgeDown, EdgeDiagDown, -1, 0, 0, 0, 1, 1, 0, 1, 0, 0, false};
// At an EdgeDown cell: the horizontal boundary's staircases.
inline constexpr WalkGeometry kHDiagRightUp{0, 0, EdgeRight, EdgeDiagUp, 0, 0, 0, -1, 1, -1, 1, 0, 0, 0, true};
inline constexpr WalkGeometry kHDiagLeftDown{-2, 1, EdgeRight, EdgeDiagUp, 0, 0, 0, -1, -1, 1, 0, 0, 1, 0, false};
inline constexpr WalkGeometry kHDiagLeftUp{-2, 0, EdgeRight, EdgeDiagDown, 0, 0, 0, -1, -1, -1, 0, 0, 1, 0, true};
inline constexpr WalkGeometry kHDiagRightDown{0, 1, EdgeRight, EdgeDiagDown, 0, 0, 0, -1, 1, 1, 1, 0, 0, 0, false};

template <class F> bool VDiagTopRight(const F& f, int32_t x, int32_t y) { return DiagonalWalk<kVDiagTopRight>(f, x, y); }
template <class F> bool VDiagBottomLeft(const F& f, int32_t x, int32_t y) { return DiagonalWalk<kVDiagBottomLeft>(f, x, y); }
template <class F> bool VDiagTopLeft(const F& f, int32_t x, int32_t y) { return DiagonalWalk<kVDiagTopLeft>(f, x, y); }
template <class F> bool VDiagBottomRight(const F& f, int32_t x, int32_t y) { return DiagonalWalk<kVDiagBottomRight>(f, x, y); }
template <class F> bool HDiagRightUp(const F& f, int32_t x, int32_t y) { return DiagonalWalk<kHDiagRightUp>(f, x, y); }
template <class F> bool HDiagLeftDown(const F& f, int32_t x, int32_t y) { return DiagonalWalk<kHDiagLeftDown>(f, x, y); }
template <class F> bool HDiagLeftUp(const F& f, int32_t x, int32_t y) { return DiagonalWalk<kHDiagLeftUp>(f, x, y); }
template <class F> bool HDiagRightDown(const F& f, int32_t x, int32_t y) { return DiagonalWalk<kHDiagRightDown>(f, x, y); }

// Step 3, at an EdgeRight cell. The vertical boundary between columns x and
// x + 1 must span rows y and y + 1 with no horizontal boundary between them
// on either side. All four walkers run; true if any blended.
template <class F>
bool VerticalEdgeDiagonals(const F& f, int32_t x, int32_t y) {
    if (!HasR<0, 1>(f, x, y) || HasD<0, 0>(f, x, y) || HasD<1, 0>(f, x, y)) return false;
    bool blended = VDiagTopRight(f, x, y);
    blended |= VDiagBottomLeft(f, x, y);
    blended |= VDiagTopLeft(f, x, y);
    blended |= VDiagBottomRight(f, x, y);
    return blended;
}

// Step 7, at an EdgeDown cell: the horizontal boundary between rows y and
// y + 1 must span columns x - 1 and x, with no vertical boundary between them.
template <class F>
bool HorizontalEdgeDiagonals(const F& f, int32_t x, int32_t y) {
    if (!HasD<-1, 0>(f, x, y) || HasR<-1, 0>(f, x, y) || HasR<-1, 1>(f, x, y)) return false;
    bool blended = HDiagRightUp(f, x, y);
    blended |= HDiagLeftDown(f, x, y);
    blended |= HDiagLeftUp(f, x, y);
    blended |= HDiagRightDown(f, x, y);
    return blended;
}

}  // namespace lunsen
