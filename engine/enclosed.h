// Passes 10 and 11: pixels enclosed on three or four sides (lone pixels, line
// tips) averaged with their neighbours, four step-corner arrangements pulled
// three quarters back to their source, and the edge ends where a step meets
// a boundary across both its columns or rows. Reads the map, the input
// (neighbours and sources) and, for the average, the pixel's own output value.
#pragma once
#include <array>
#include <cstdint>
#include <type_traits>

#include "engine/corners.h"
#include "engine/flag_patterns.h"
#include "engine/frame.h"

namespace lunsen {

// Pass 10's choice. Sides: left R(x-1,y), right R(x,y), top D(x,y-1), bottom
// D(x,y). Diagonal neighbours that differ: upper-left DD(x-1,y-1),
// upper-right DU(x,y-1), lower-left DU(x-1,y), lower-right DD(x,y).
//   three sides: not all four diagonals differ, and both diagonals on the
//                side away from the open one do;
//   four sides:  one of each diagonal pair (UL or LR, and UR or LL) differs.
template <class F>
bool QualifiesForAverage(const F& f, int32_t x, int32_t y) {
    const bool left = At<-1, 0>(f, x, y, EdgeRight), right = At<0, 0>(f, x, y, EdgeRight);
    const bool top = At<0, -1>(f, x, y, EdgeDown), bottom = At<0, 0>(f, x, y, EdgeDown);
    const int count = left + right + top + bottom;
    if (count < 3) return false;  // most cells: a side or two, no diagonal needed
    const bool ul = At<-1, -1>(f, x, y, EdgeDiagDown), ur = At<0, -1>(f, x, y, EdgeDiagUp);
    const bool ll = At<-1, 0>(f, x, y, EdgeDiagUp), lr = At<0, 0>(f, x, y, EdgeDiagDown);
    if (count == 4) return (ul || lr) && (ur || ll);
    if (ul && ur && ll && lr) return false;
    if (!left) return ur && lr;
    if (!right) return ul && ll;
    if (!top) return ll && lr;
    return ul && ur;  // open bottom
}

#if defined(LUNSEN_SIMD_SSE2)
// The float average of a pixel whose four neighbours lie inside, with
// vectors: each neighbour as (alpha, red, green, blue), its weight
// halfSoftWeight * alpha (alpha 0 where the key removes it), the sums, the
// pixel's own share and the divisions lane by lane in the scalar average's
// order (PixelFloatOf::AverageEnclosed), so every bit is the same.
template <class F>
void AverageEnclosedFloat(const F& f, int32_t x, int32_t y) {
    using Pixel = typename F::Pixel;
    const auto load = [](const Pixel& p) {
        const __m128 v = _mm_loadu_ps(reinterpret_cast<const float*>(&p));
        if constexpr (kAlphaLast<Pixel>) return _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 1, 0, 3));
        return v;
    };
    const __m128 p[4] = {load(f.input.PixelAt(x - 1, y)), load(f.input.PixelAt(x + 1, y)),
                         load(f.input.PixelAt(x, y - 1)), load(f.input.PixelAt(x, y + 1))};
    __m128 c[4] = {p[0], p[1], p[2], p[3]};
    _MM_TRANSPOSE4_PS(c[0], c[1], c[2], c[3]);  // the neighbours' alphas, reds, greens, blues
    __m128 alpha = c[0];
    if constexpr (F::kKeyMode != KeyMode::None)
        alpha = _mm_andnot_ps(RemovedByKey<F::kKeyMode>(c[1], c[2], c[3], f.key.key), alpha);
    const float hsw = f.halfSoftWeight;
    const __m128 u = _mm_mul_ps(_mm_set1_ps(hsw), alpha);
    const __m128 ones = _mm_set1_ps(1.0f);
    // Lane 0 sums u * 1 = u, the others u times the neighbour's colour.
    __m128 sum = _mm_setzero_ps();
    sum = _mm_add_ps(sum, _mm_mul_ps(_mm_shuffle_ps(u, u, 0x00), _mm_move_ss(p[0], ones)));
    sum = _mm_add_ps(sum, _mm_mul_ps(_mm_shuffle_ps(u, u, 0x55), _mm_move_ss(p[1], ones)));
    sum = _mm_add_ps(sum, _mm_mul_ps(_mm_shuffle_ps(u, u, 0xaa), _mm_move_ss(p[2], ones)));
    sum = _mm_add_ps(sum, _mm_mul_ps(_mm_shuffle_ps(u, u, 0xff), _mm_move_ss(p[3], ones)));
    float n = 0.0f;
    for (int i = 0; i < 4; ++i) n += hsw;
    if (n == 0.0f) return;
    Pixel& out = f.Out(x, y);
    const __m128 own = load(out);
    const __m128 a = _mm_mul_ps(ones, _mm_shuffle_ps(own, own, 0x00));
    const __m128 num = _mm_add_ps(sum, _mm_mul_ps(a, _mm_move_ss(own, ones)));  // lane 0: the alpha sum
    const __m128 q = _mm_div_ps(num, _mm_move_ss(_mm_shuffle_ps(num, num, 0x00), _mm_set_ss(n + 1.0f)));
    __m128 result = _mm_cvtss_f32(num) != 0.0f ? q : _mm_move_ss(own, q);  // colours only where the alpha sum is not 0
    if constexpr (kAlphaLast<Pixel>) result = _mm_shuffle_ps(result, result, _MM_SHUFFLE(0, 3, 2, 1));
    _mm_storeu_ps(reinterpret_cast<float*>(&out), result);
}
#endif

// The pixel blended with its up to four neighbours inside the image (left,
// right, up, down, each read through the key), itself taken from the output.
template <class F>
void AverageEnclosedPixel(const F& f, int32_t x, int32_t y) {
    if (x > 0 && y > 0 && x < f.width - 1 && y < f.height - 1) {
#if defined(LUNSEN_SIMD_SSE2)
        if constexpr (std::is_same_v<typename F::Px, PixelFloatOf<typename F::Pixel>>) {
            AverageEnclosedFloat(f, x, y);
            return;
        }
#endif
        // All four inside (most pixels): a fixed count the average can be unrolled for.
        const typename F::Pixel inside[4] = {f.Source(x - 1, y), f.Source(x + 1, y), f.Source(x, y - 1),
                                             f.Source(x, y + 1)};
        F::Px::AverageEnclosed(f.Out(x, y), inside, 4, f.halfSoftWeight);
        return;
    }
    typename F::Pixel neighbours[4];
    int count = 0;
    if (x > 0) neighbours[count++] = f.Source(x - 1, y);
    if (x < f.width - 1) neighbours[count++] = f.Source(x + 1, y);
    if (y > 0) neighbours[count++] = f.Source(x, y - 1);
    if (y < f.height - 1) neighbours[count++] = f.Source(x, y + 1);
    F::Px::AverageEnclosed(f.Out(x, y), neighbours, count, f.halfSoftWeight);
}

// The four step-corner arrangements, restored with weight 0xbfff; a target
// in column 0 is never restored. Cells as offsets from the step cell @ = (x, y);
// in each drawn cell the flags that must be set, and those that must be clear (!).
//
// 1. EdgeRight: a step under a boundary that runs on two pixels to the
//    right; only where y > 2 (not merely y >= 2) and x < W - 3.
//          x     x+1    x+2
//    y-2  !DD    D      D
//    y-1   R    !D !R          target (x + 1, y - 1)
//    y     @
// 2. EdgeRight: closed above, open below the step.
//          x-1   x
//    y-1   D     D !DU
//    y    !R     @ !D          target (x, y)
//    y+1         R
// 3. EdgeRight and EdgeDown: the step continued above, a boundary under the
//    pixel and its left.
//          x-1   x
//    y-1         R !D
//    y     D !R  @ D !DD       target (x, y)
// 4. EdgeDown only.
//          x-1   x     x+1
//    y-1   R    !D
//    y     R !DU @     D       target (x, y)
// Tested in the order listed (most cells fail at one of the first tests).
// clang-format off
inline constexpr std::array<OrderedPattern, 4> kStepCornerPatterns{{
    {{{{0, -2, corner::DD, false}, {1, -2, corner::D, true}, {2, -2, corner::D, true},
       {0, -1, corner::R, true}, {1, -1, corner::D, false}, {1, -1, corner::R, false}}},
     6, 1, -1},
    {{{{-1, -1, corner::D, true}, {0, -1, corner::D, true}, {0, -1, corner::DU, false},
       {-1, 0, corner::R, false}, {0, 0, corner::D, false}, {0, 1, corner::R, true}}},
     6, 0, 0},
    {{{{0, -1, corner::R, true}, {0, -1, corner::D, false}, {-1, 0, corner::R, false},
       {-1, 0, corner::D, true}, {0, 0, corner::D, true}, {0, 0, corner::DD, false}}},
     6, 0, 0},
    {{{{-1, -1, corner::R, true}, {0, -1, corner::D, false}, {-1, 0, corner::R, true},
       {-1, 0, corner::DU, false}, {1, 0, corner::D, true}}},
     5, 0, 0},
}};
// clang-format on

template <OrderedPattern P, class F>
bool TryStepCorner(const F& f, int32_t x, int32_t y) {
    if (!Matches<P>(f, x, y, std::make_index_sequence<P.count>())) return false;
    if (x + P.targetDx != 0) f.Restore(x + P.targetDx, y + P.targetDy, F::Px::kThreeQuarters);
    return true;
}

template <class F>
void StepCornerRestore(const F& f, int32_t x, int32_t y, uint8_t flags) {
    if (flags & EdgeRight) {
        if (x < f.width - 3 && y > 2 && TryStepCorner<kStepCornerPatterns[0]>(f, x, y)) return;
        TryStepCorner<kStepCornerPatterns[1]>(f, x, y) || TryStepCorner<kStepCornerPatterns[2]>(f, x, y);
        return;
    }
    TryStepCorner<kStepCornerPatterns[3]>(f, x, y);  // EdgeDown only
}

// Pass 10, for a pixel with EdgeRight or EdgeDown that no thin-line ramp reached.
template <class F>
void EnclosedPixelPass(const F& f, int32_t x, int32_t y, uint8_t flags) {
    if (QualifiesForAverage(f, x, y)) {
        AverageEnclosedPixel(f, x, y);
    } else {
        StepCornerRestore(f, x, y, flags);
    }
}

// Pass 11. Where the step meets a boundary running across both its columns
// (or rows), each pixel beyond that boundary takes one sixth of the colour
// across it, unless a diagonal flag blocks it. The ends, in the order blended:
//          above                       below
//   T T    (x,y-1) <- (x,y)            (x,y+1) <- (x,y)
//   a|b    (x+1,y-1) <- (x+1,y)        (x+1,y+1) <- (x+1,y)
//   T T
// and at an EdgeDown cell the same to the left and to the right.
struct EdgeEndPixel {
    FlagAt block;   // this flag set: the pixel is left as it is
    Offset target;  // the pixel beyond the boundary ...
    Offset source;  // ... and the pixel whose colour it takes
};
struct EdgeEnd {
    uint8_t step;                      // the cell's step flag this end belongs to
    std::array<FlagTest, 3> boundary;  // across both columns (rows), not crossed between them
    std::array<EdgeEndPixel, 2> pixels;
};
// clang-format off
inline constexpr std::array<EdgeEnd, 4> kEdgeEnds{{
    // EdgeRight, above: D at (x, y-1) and (x+1, y-1), !R at (x, y-1);
    // below: D at (x, y) and (x+1, y), !R at (x, y+1).
    {EdgeRight, {{{0, -1, EdgeDown, true}, {1, -1, EdgeDown, true}, {0, -1, EdgeRight, false}}},
     {{{{-1, -1, EdgeDiagDown}, {0, -1}, {0, 0}}, {{1, -1, EdgeDiagUp}, {1, -1}, {1, 0}}}}},
    {EdgeRight, {{{0, 0, EdgeDown, true}, {1, 0, EdgeDown, true}, {0, 1, EdgeRight, false}}},
     {{{{-1, 0, EdgeDiagUp}, {0, 1}, {0, 0}}, {{1, 0, EdgeDiagDown}, {1, 1}, {1, 0}}}}},
    // EdgeDown, left: R at (x-1, y) and (x-1, y+1), !D at (x-1, y);
    // right: R at (x, y) and (x, y+1), !D at (x+1, y).
    {EdgeDown, {{{-1, 0, EdgeRight, true}, {-1, 1, EdgeRight, true}, {-1, 0, EdgeDown, false}}},
     {{{{-1, -1, EdgeDiagDown}, {-1, 0}, {0, 0}}, {{-1, 1, EdgeDiagUp}, {-1, 1}, {0, 1}}}}},
    {EdgeDown, {{{0, 0, EdgeRight, true}, {0, 1, EdgeRight, true}, {1, 0, EdgeDown, false}}},
     {{{{0, -1, EdgeDiagUp}, {1, 0}, {0, 0}}, {{0, 1, EdgeDiagDown}, {1, 1}, {0, 1}}}}},
}};
// clang-format on

// The pixels of end E that take colour at (x, y): bit k for pixel k, none
// unless the boundary is there.
template <EdgeEnd E, class F>
uint32_t EdgeEndTargets(const F& f, int32_t x, int32_t y) {
    if (!AllPass<E.boundary>(f, x, y)) return 0;
    return static_cast<uint32_t>(!Test<E.pixels[0].block>(f, x, y)) |
           static_cast<uint32_t>(!Test<E.pixels[1].block>(f, x, y)) << 1;
}

template <EdgeEnd E, class F>
void BlendEdgeEnd(const F& f, int32_t x, int32_t y) {
    const uint32_t targets = EdgeEndTargets<E>(f, x, y);
    const auto blend = [&](const EdgeEndPixel& p) {
        f.Blend(x + p.target.dx, y + p.target.dy, f.Source(x + p.source.dx, y + p.source.dy), F::Px::kSixth);
    };
    if (targets & 1) blend(E.pixels[0]);
    if (targets & 2) blend(E.pixels[1]);
}

template <class F, size_t... E>
void EdgeEndBlend(const F& f, int32_t x, int32_t y, uint8_t flags, std::index_sequence<E...>) {
    ((flags & kEdgeEnds[E].step ? BlendEdgeEnd<kEdgeEnds[E]>(f, x, y) : void()), ...);
}
template <class F>
void EdgeEndBlend(const F& f, int32_t x, int32_t y, uint8_t flags) {
    EdgeEndBlend(f, x, y, flags, std::make_index_sequence<kEdgeEnds.size()>());
}

// Whether pass 11 blends anything at a cell with these flags.
template <class F, size_t... E>
bool EdgeEndBlends(const F& f, int32_t x, int32_t y, uint8_t flags, std::index_sequence<E...>) {
    return ((static_cast<uint32_t>((flags & kEdgeEnds[E].step) != 0) & (EdgeEndTargets<kEdgeEnds[E]>(f, x, y) != 0)) |
            ...) != 0;
}
template <class F>
bool EdgeEndBlends(const F& f, int32_t x, int32_t y, uint8_t flags) {
    return EdgeEndBlends(f, x, y, flags, std::make_index_sequence<kEdgeEnds.size()>());
}

}  // namespace lunsen
