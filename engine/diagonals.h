// The diagonal passes: a 45-degree staircase of one-pixel steps leaving
// either end of a boundary segment two pixels long. Reads the map (the walk)
// and the input (sources); writes the output along the walked staircase only.
//
//   kVDiagTopRight at (x, y), the vertical boundary | spanning rows y, y + 1:
//                 . . S
//               . S #        S: stair cells, each carrying EdgeDown
//         x | S #  #         the pixel under each S takes up to a third of
//         x | # # #          S's colour; S itself is pulled back to its own
//
// Both weights of a walker share one drop over the n moves walked:
// 3276700 / (S * n), or 50 / (S * n) in float.
#pragma once
#include <cstdint>
#include <type_traits>

#include "engine/flag_patterns.h"
#include "engine/frame.h"
#include "engine/ramps.h"

namespace lunsen {

// Where a walker starts, what it follows and what it blends, in offsets from
// the pixel (x, y) (start) or from the current stair cell (c, r) (the rest).
struct WalkGeometry {
    Offset start;
    uint8_t turn;         // the flag every stair cell carries (EdgeDown or EdgeRight)
    uint8_t stop;         // a diagonal flag that blocks the next move ...
    Offset stop1, stop2;  // ... when either of these cells carries it
    Offset move;          // from one stair cell to the next
    Offset source;        // the first blend's source ...
    Offset target;        // ... and target
    bool selfRestore;     // a second blend pulls the source pixel back to itself
};

// The blends along the n stair cells from (c0, r0), with ramps of the
// frame's bias: each target takes its source's colour by the first ramp, and
// a self-restoring walker pulls the source back to its own by the second.
template <WalkGeometry G, class F, class Bias>
void BlendStaircase(const F& f, int32_t c0, int32_t r0, int32_t n, Bias bias) {
    using Px = typename F::Px;
    const auto drop = Px::WalkerDrop(f.softness, n);
    auto first = DiagonalRamp(Px::kThird, drop, bias);
    auto second = DiagonalRamp(Px::kSelfRestore, drop, bias);
    for (int32_t k = 0; k < n; ++k) {
        const int32_t pc = c0 + k * G.move.dx;
        const int32_t pr = r0 + k * G.move.dy;
        const int32_t sc = pc + G.source.dx;
        const int32_t sr = pr + G.source.dy;
        const auto source = f.Source(sc, sr);
        f.Blend(pc + G.target.dx, pr + G.target.dy, source, NextWeight(first));
        if constexpr (G.selfRestore) f.Blend(sc, sr, source, NextWeight(second));
        if (first.done) break;
    }
}

// Walks the staircase from the start cell and, if it made at least two moves,
// blends along it. Only the first weight ends the loop, and the loop never
// runs past the n stair cells walked, so every pixel it touches lies inside
// the image: each stair cell carries the turn flag, and the targets are the
// cell's neighbour across that flag.
template <WalkGeometry G, class F>
bool DiagonalWalk(const F& f, int32_t x, int32_t y) {
    const int32_t c0 = x + G.start.dx;
    const int32_t r0 = y + G.start.dy;
    if (!At<G.start.dx, G.start.dy>(f, x, y, G.turn)) return false;

    int32_t c = c0, r = r0, i = -1;
    for (;;) {
        // A walker going down reads the row it moves to, and blends reach it.
        if constexpr (G.move.dy > 0) f.rows->Reach(r + 1);
        if (Has(f.map, c + G.stop1.dx, r + G.stop1.dy, G.stop) ||  // diagonal block
            Has(f.map, c + G.stop2.dx, r + G.stop2.dy, G.stop))
            break;
        c += G.move.dx;
        r += G.move.dy;
        ++i;
        if (!Has(f.map, c, r, G.turn)) break;  // the staircase ends
    }
    if (i <= 0) return false;  // fewer than two moves: not a staircase
    // Bias 0 (the factory setting) takes a copy of the blends whose ramps
    // know it, so no pixel tests for the bias curve.
    if (f.bias == 0) {
        BlendStaircase<G>(f, c0, r0, i + 1, std::integral_constant<int32_t, 0>{});
    } else {
        BlendStaircase<G>(f, c0, r0, i + 1, f.bias);
    }
    return true;
}

// At an EdgeRight cell: the vertical boundary's staircases.
// clang-format off
inline constexpr WalkGeometry kVDiagTopRight{
    .start = {1, -1}, .turn = EdgeDown, .stop = EdgeDiagUp, .stop1 = {-1, 0}, .stop2 = {0, 0},
    .move = {1, -1}, .source = {0, 0}, .target = {0, 1}, .selfRestore = true};
inline constexpr WalkGeometry kVDiagBottomLeft{
    .start = {0, 1}, .turn = EdgeDown, .stop = EdgeDiagUp, .stop1 = {-1, 0}, .stop2 = {0, 0},
    .move = {-1, 1}, .source = {0, 1}, .target = {0, 0}, .selfRestore = false};
inline constexpr WalkGeometry kVDiagTopLeft{
    .start = {0, -1}, .turn = EdgeDown, .stop = EdgeDiagDown, .stop1 = {-1, 0}, .stop2 = {0, 0},
    .move = {-1, -1}, .source = {0, 0}, .target = {0, 1}, .selfRestore = true};
inline constexpr WalkGeometry kVDiagBottomRight{
    .start = {1, 1}, .turn = EdgeDown, .stop = EdgeDiagDown, .stop1 = {-1, 0}, .stop2 = {0, 0},
    .move = {1, 1}, .source = {0, 1}, .target = {0, 0}, .selfRestore = false};
// At an EdgeDown cell: the horizontal boundary's staircases.
inline constexpr WalkGeometry kHDiagRightUp{
    .start = {0, 0}, .turn = EdgeRight, .stop = EdgeDiagUp, .stop1 = {0, 0}, .stop2 = {0, -1},
    .move = {1, -1}, .source = {1, 0}, .target = {0, 0}, .selfRestore = true};
inline constexpr WalkGeometry kHDiagLeftDown{
    .start = {-2, 1}, .turn = EdgeRight, .stop = EdgeDiagUp, .stop1 = {0, 0}, .stop2 = {0, -1},
    .move = {-1, 1}, .source = {0, 0}, .target = {1, 0}, .selfRestore = false};
inline constexpr WalkGeometry kHDiagLeftUp{
    .start = {-2, 0}, .turn = EdgeRight, .stop = EdgeDiagDown, .stop1 = {0, 0}, .stop2 = {0, -1},
    .move = {-1, -1}, .source = {0, 0}, .target = {1, 0}, .selfRestore = true};
inline constexpr WalkGeometry kHDiagRightDown{
    .start = {0, 1}, .turn = EdgeRight, .stop = EdgeDiagDown, .stop1 = {0, 0}, .stop2 = {0, -1},
    .move = {1, 1}, .source = {1, 0}, .target = {0, 0}, .selfRestore = false};

// clang-format on

// The walkers of a pass, in the order they run.
template <WalkGeometry... G>
struct Walkers {
    // Runs every walker; true if any blended.
    template <class F>
    static bool Run(const F& f, int32_t x, int32_t y) {
        bool blended = false;
        ((blended |= DiagonalWalk<G>(f, x, y)), ...);
        return blended;
    }
};
using VerticalWalkers = Walkers<kVDiagTopRight, kVDiagBottomLeft, kVDiagTopLeft, kVDiagBottomRight>;
using HorizontalWalkers = Walkers<kHDiagRightUp, kHDiagLeftDown, kHDiagLeftUp, kHDiagRightDown>;

// At an EdgeRight cell: the vertical boundary between columns x and x + 1
// spans rows y and y + 1 with no horizontal boundary between them on either
// side; pass 3's walkers run only then.
template <class F>
bool StepSpansTwoRows(const F& f, int32_t x, int32_t y) {
    return At<0, 1>(f, x, y, EdgeRight) && !At<0, 0>(f, x, y, EdgeDown) && !At<1, 0>(f, x, y, EdgeDown);
}
// At an EdgeDown cell: the horizontal boundary between rows y and y + 1
// spans columns x - 1 and x with no vertical boundary between them; pass 7's
// walkers run only then.
template <class F>
bool StepSpansTwoColumns(const F& f, int32_t x, int32_t y) {
    return At<-1, 0>(f, x, y, EdgeDown) && !At<-1, 0>(f, x, y, EdgeRight) && !At<-1, 1>(f, x, y, EdgeRight);
}

// Pass 3, at an EdgeRight cell. All four walkers run; true if any blended.
template <class F>
bool VerticalEdgeDiagonals(const F& f, int32_t x, int32_t y) {
    return StepSpansTwoRows(f, x, y) && VerticalWalkers::Run(f, x, y);
}

// Pass 7, at an EdgeDown cell.
template <class F>
bool HorizontalEdgeDiagonals(const F& f, int32_t x, int32_t y) {
    return StepSpansTwoColumns(f, x, y) && HorizontalWalkers::Run(f, x, y);
}

}  // namespace lunsen
