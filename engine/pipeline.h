// The kernel: one frame procedure and one pixel pipeline for every depth
// (Px: Pixel8, Pixel16, PixelFloat) and key mode (K: none, key, inverted).
//
//   input ──copy (host, or keyed copy)──> output
//                                           │ sweep (difference test of Px)
//                                           v
//                                        edge map (host scratch world)
//                                           │ every flagged cell, raster order
//                                           v
//   per pixel:   1-2  left / right runs, half or thin-line ramps
//   EdgeRight    3    vertical-edge diagonals, else TipBlend
//                4    right corner restore
//   EdgeDown     5-6  up / down runs
//                7    horizontal-edge diagonals
//                8    down corner restore
//   both         9    both-corner restore
//   either       10   enclosed-pixel average, else step-corner restore
//                11   edge-end blends
//
// Every source colour is read from the input (through the key), every blend
// writes the output, and blends reaching one pixel accumulate in this order.
// The sweep (and the keyed copy) run a band of rows at a time just ahead of
// the visits (engine/sweep_ahead.h); every pass sees map and output as after
// a sweep of the whole frame.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/cell_frame.h"
#include "engine/color_key.h"
#include "engine/corners.h"
#include "engine/diagonals.h"
#include "engine/edge_sweep.h"
#include "engine/enclosed.h"
#include "engine/frame.h"
#include "engine/inlining.h"
#include "engine/map_world.h"
#include "engine/pass_memo.h"
#include "engine/prefetch_rows.h"
#include "engine/quiet_cells.h"
#include "engine/render_frame.h"
#include "engine/run_passes.h"
#include "engine/sweep_ahead.h"

namespace lunsen {

// ---- the pixel pipeline ------------------------------------------------

// Steps 1-11 at a cell inside the image; of those with a bit in StepPass,
// only the ones in `passes` (engine/quiet_cells.h: the others blend nothing).
// Every pass runs when kEvery holds: cells with both step flags take that
// copy, compiled without the tests.
template <bool kEvery, class F>
LUNSEN_FLATTEN void PixelSteps(const F& frame, int32_t x, int32_t y, uint8_t flags, uint32_t passes) {
    // (x, y) is a cell inside the image (the visit below only passes those);
    // telling the compiler lets it drop range checks it cannot prove itself.
    if (x < 0 || y < 0 || x >= frame.width || y >= frame.height) LUNSEN_UNREACHABLE();
    const CellFrame<F> f(frame, x, y);  // the map cells around (x, y), read once
    const auto named = [passes](uint32_t pass) { return kEvery || (passes & pass) != 0; };
    const bool right = (flags & EdgeRight) != 0;
    const bool down = (flags & EdgeDown) != 0;
    if (!right && !down) return;  // diagonal flags alone run no step
    PixelState state;
    if (right) {
        if (named(kLeftRunPass)) LeftRunStep(f, x, y, state);
        if (named(kRightRunPass)) RightRunStep(f, x, y, state);
        if (named(kVerticalDiagonalsPass) && !VerticalEdgeDiagonals(f, x, y)) TipBlend(f, x, y, state);
        if (named(kRightCornersPass)) RightCornerRestore(f, x, y);
    }
    if (down) {
        if (named(kUpRunPass)) UpRunStep(f, x, y, state);
        if (named(kDownRunPass)) DownRunStep(f, x, y, state);
        if (named(kHorizontalDiagonalsPass)) HorizontalEdgeDiagonals(f, x, y);  // its result is not needed
        if (named(kDownCornersPass)) DownCornerRestore(f, x, y);
        if (right) BothCornerRestore(f, x, y);
    }
    if (named(kEnclosedPass) && !state.thinApplied) EnclosedPixelStep(f, x, y, flags);
    if (named(kEdgeEndPass)) EdgeEndBlend(f, x, y, flags);
}

template <class F>
void RunPixelSteps(const F& f, int32_t x, int32_t y, uint8_t flags, uint32_t passes = kEveryPass) {
    if (passes == kEveryPass) {
        PixelSteps<true>(f, x, y, flags, passes);
    } else {
        PixelSteps<false>(f, x, y, flags, passes);
    }
}

// Rows of the map kept final below the main loop's row while it is swept
// along (engine/sweep_ahead.h): the passes and the prefetching read at most
// two rows down at fixed offsets.
constexpr int32_t kVisitLead = 4;

// The pipeline at a flagged cell: only the passes that may blend there, and
// none at all on a straight stretch of boundary (engine/quiet_cells.h,
// engine/pass_memo.h).
template <class F>
LUNSEN_ALWAYS_INLINE void RunPixelPipeline(const F& f, PassMemo& memo, int32_t x, int32_t y, uint8_t flags) {
    if (const uint32_t passes = memo.Passes(f.map, x, y, flags)) RunPixelSteps(f, x, y, flags, passes);
}

// Every cell carrying EdgeRight or EdgeDown, in raster order (cells with
// diagonal flags alone run no step). Cells past column W - 1 are guard cells.
//
// With SSE2, a row is taken 64 cells at a time: four compares give one bit
// for every cell with a step flag, and the set bits are visited low to high,
// so the passes see the cells in the same order as one at a time. The bit
// loop ends once per 64 cells rather than once per sixteen, so sparse rows
// cost few mispredicted branches. The rest of a row goes sixteen cells, then
// one cell at a time: a wider load there would reach into the next stored
// row.
//
// Elsewhere four cells are tested as one 32-bit word (the origin is four
// bytes into a row whose stride is a multiple of 4, so groups are 4-byte
// aligned), after a test of 32 cells at once, since most rows are empty for
// long stretches.
//
// With SSE2 the pixels around the flagged cells are also prefetched a couple
// of rows ahead (engine/prefetch_rows.h).
#if defined(__SSE2__) && defined(__GNUC__)
// Bit k: cell k of the sixteen from `cells` on carries a step flag.
inline uint32_t StepCells16(const uint8_t* cells) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells));
    const __m128i clear =
        _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(static_cast<char>(EdgeRight | EdgeDown))), _mm_setzero_si128());
    return ~static_cast<uint32_t>(_mm_movemask_epi8(clear)) & 0xffffu;
}

// Whether any of the 64 cells from `cells` on carries a step flag: one test
// for the whole span, since most spans of a frame have none.
inline bool AnyStepCells64(const uint8_t* cells) {
    const auto* v = reinterpret_cast<const __m128i*>(cells);
    const __m128i any = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(v), _mm_loadu_si128(v + 1)),
                                     _mm_or_si128(_mm_loadu_si128(v + 2), _mm_loadu_si128(v + 3)));
    const __m128i clear =
        _mm_cmpeq_epi8(_mm_and_si128(any, _mm_set1_epi8(static_cast<char>(EdgeRight | EdgeDown))), _mm_setzero_si128());
    return _mm_movemask_epi8(clear) != 0xffff;
}

// The same for 64 cells, and one bit per group of sixteen that has any.
struct StepCells64 {
    uint64_t cells = 0;
    uint32_t groups = 0;
    explicit StepCells64(const uint8_t* p) {
        for (int k = 0; k < 4; ++k) {
            const uint32_t m = StepCells16(p + 16 * k);
            cells |= static_cast<uint64_t>(m) << (16 * k);
            groups |= static_cast<uint32_t>(m != 0) << k;
        }
    }
};

template <class F>
void VisitFlaggedCells(const F& f) {
    PassMemo memo;
    for (int32_t y = 0; y < f.height; ++y) {
        f.map.Ready(y + kVisitLead);
        const uint8_t* row = f.map.Row(y);
        // Row y + kPrefetchAhead is scanned in the same pass, for prefetching.
        const bool ahead = y + kPrefetchAhead < f.height;
        const uint8_t* aheadRow = f.map.Row(ahead ? y + kPrefetchAhead : y);
        int32_t x0 = 0;
        for (; x0 + 64 <= f.width; x0 += 64) {
            if (ahead && AnyStepCells64(aheadRow + x0)) {
                for (uint32_t g = StepCells64(aheadRow + x0).groups; g != 0; g &= g - 1)
                    PrefetchGroup(f, x0 + 16 * __builtin_ctz(g), y + kPrefetchAhead);
            }
            if (!AnyStepCells64(row + x0)) continue;
            for (uint64_t steps = StepCells64(row + x0).cells; steps != 0; steps &= steps - 1) {
                const int32_t x = x0 + __builtin_ctzll(steps);
                RunPixelPipeline(f, memo, x, y, row[x]);
            }
        }
        for (; x0 + 16 <= f.width; x0 += 16) {
            if (ahead && StepCells16(aheadRow + x0) != 0) PrefetchGroup(f, x0, y + kPrefetchAhead);
            for (uint32_t steps = StepCells16(row + x0); steps != 0; steps &= steps - 1) {
                const int32_t x = x0 + __builtin_ctz(steps);
                RunPixelPipeline(f, memo, x, y, row[x]);
            }
        }
        for (int32_t x = x0; x < f.width; ++x) {
            if (const uint8_t flags = row[x]) RunPixelPipeline(f, memo, x, y, flags);
        }
    }
}
#else
inline bool SpanClear(const uint8_t* cells) {
    uint64_t w[4];
    std::memcpy(w, cells, sizeof w);
    return (w[0] | w[1] | w[2] | w[3]) == 0;
}

template <class F>
void VisitFlaggedCells(const F& f) {
    PassMemo memo;
    constexpr int32_t kSpan = 32;
    for (int32_t y = 0; y < f.height; ++y) {
        f.map.Ready(y + kVisitLead);
        const uint8_t* row = f.map.Row(y);
        for (int32_t x4 = 0; x4 < f.width; x4 += 4) {
            if ((x4 & (kSpan - 1)) == 0 && x4 + kSpan <= f.width && SpanClear(row + x4)) {
                x4 += kSpan - 4;
                continue;
            }
            uint32_t group;
            std::memcpy(&group, row + x4, sizeof group);
            if (group == 0) continue;
            for (int32_t x = x4; x < x4 + 4; ++x) {
                if (const uint8_t flags = row[x]) RunPixelPipeline(f, memo, x, y, flags);
            }
        }
    }
}
#endif

// ---- the frame procedure -------------------------------------------------

// Softness and Bias from the host lie in 0..100. Values far outside that
// (never sent by a host, whose sliders enforce the range) are brought into
// a range where no weight or product can overflow; Softness below 0 is 0.
inline int32_t FrameSoftness(int32_t s) { return std::clamp(s, 0, 10000); }
inline int32_t FrameBias(int32_t b) { return std::clamp(b, -100, 100); }

// One frame of the kernel of depth Px and key mode K. The entry
// (engine/render_frame.cpp) has checked the views: one size, at least one
// pixel, rows long enough.
template <class Px, KeyMode K>
int32_t RenderKernel(const FrameView& in, const FrameView& out, const EffectSettings& v, FrameHost& host) {
    using Pixel = typename Px::Pixel;
    const int32_t W = in.width;
    const int32_t H = in.height;
    const int32_t S = FrameSoftness(v.softness);
    const int32_t B = FrameBias(v.bias);
    const WorldView<Pixel> input(in);
    const WorldView<Pixel> output(out);

    const auto threshold = Px::ScaleSetting(v.threshold);
    KeyRule<Px, K> key{};
    MapWorld mapWorld(host);
    if constexpr (K == KeyMode::None) {
        const int32_t copied = host.CopyFrame(in, out);
        if (S == 0 || copied != kRenderDone) return copied;
        if (int32_t err = mapWorld.Allocate(W, H)) return err;
    } else {
        key = MakeKeyRule<Px, K>(v.keyRed, v.keyGreen, v.keyBlue, v.keyThreshold);
        if (S == 0) {
            CopyWithKey(input, output, key);
            return kRenderDone;
        }
        // The keyed copy makes no host call, so the map can be asked for
        // first and each band of rows keyed and swept just ahead of the main
        // loop. A frame whose map the host refuses (or throws at) still gets
        // its keyed copy, as when the copy came first.
        int32_t err = kRenderDone;
        try {
            err = mapWorld.Allocate(W, H);
        } catch (...) {
            CopyWithKey(input, output, key);
            throw;
        }
        if (err != kRenderDone) {
            CopyWithKey(input, output, key);
            return err;
        }
    }
    // The output holds the plain copy of the input (keyed kernels: not yet
    // keyed); the map is zero. Both are swept (and keyed) just ahead of the
    // main loop, so every pass sees them as after a whole-frame sweep.
    SweepAhead<Px, K> sweep(input, output, threshold, key, mapWorld.Map());

    const Frame<Px, K> frame{input,  output, sweep.Map(), W, H, S, B, B / 3, Px::TipWeight(S),
                             Px::HalfSoftWeight(S), key};
    VisitFlaggedCells(frame);
    sweep.Map().Ready(H - 1);  // the whole frame keyed and swept, whatever the loop reached
    return kRenderDone;
}

}  // namespace lunsen
