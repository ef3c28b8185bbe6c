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
#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/simd.h"
#if defined(LUNSEN_SIMD_SSE2)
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

// Passes 1-11 at a cell inside the image; of those with a bit in PipelinePass,
// only the ones in `passes` (engine/quiet_cells.h: the others blend nothing).
// Every pass runs when kEvery holds: cells where every pass is named take
// that copy, compiled without the tests.
template <bool kEvery, class F>
LUNSEN_FLATTEN void PixelPasses(const F& frame, int32_t x, int32_t y, uint8_t flags, uint32_t passes) {
    // (x, y) is a cell inside the image (the visit below only passes those);
    // telling the compiler lets it drop range checks it cannot prove itself.
    if (x < 0 || y < 0 || x >= frame.width || y >= frame.height) LUNSEN_UNREACHABLE();
    const CellFrame<F> f(frame, x, y);  // the map cells around (x, y), read once
    const auto named = [passes](uint32_t pass) { return kEvery || (passes & pass) != 0; };
    const bool right = (flags & EdgeRight) != 0;
    const bool down = (flags & EdgeDown) != 0;
    if (!right && !down) return;  // diagonal flags alone run no pass
    PixelState state;
    if (right) {
        if (named(kLeftRunPass)) LeftRunPass(f, x, y, state);
        if (named(kRightRunPass)) RightRunPass(f, x, y, state);
        if (named(kVerticalDiagonalsPass) && !VerticalEdgeDiagonals(f, x, y)) TipBlend(f, x, y, state);
        if (named(kRightCornersPass)) RightCornerRestore(f, x, y);
    }
    if (down) {
        if (named(kUpRunPass)) UpRunPass(f, x, y, state);
        if (named(kDownRunPass)) DownRunPass(f, x, y, state);
        if (named(kHorizontalDiagonalsPass)) HorizontalEdgeDiagonals(f, x, y);  // its result is not needed
        if (named(kDownCornersPass)) DownCornerRestore(f, x, y);
        if (right && named(kBothCornersPass)) BothCornerRestore(f, x, y);
    }
    if (named(kEnclosedPass) && !state.thinApplied) EnclosedPixelPass(f, x, y, flags);
    if (named(kEdgeEndPass)) EdgeEndBlend(f, x, y, flags);
}

template <class F>
void RunPixelPasses(const F& f, int32_t x, int32_t y, uint8_t flags, uint32_t passes = kEveryPass) {
    if ((passes & kEveryPass) == kEveryPass) {
        PixelPasses<true>(f, x, y, flags, passes);
    } else {
        PixelPasses<false>(f, x, y, flags, passes);
    }
}

// Rows of the map kept final below the main loop's row while it is swept
// along (engine/sweep_ahead.h): the passes and the prefetching read at most
// two rows down at fixed offsets.
constexpr int32_t kVisitLead = 4;

// The pipeline at a flagged cell: only the passes that may blend there, and
// none at all on a straight stretch of boundary (engine/quiet_cells.h,
// engine/pass_memo.h).
// A cell where only pass 10 may blend (most cells of a busy frame) takes it
// alone, reading the map itself: no block of cells, no other pass to ask
// about, no state (no run pass ran before it), and the choice of the
// average already made by the quiet-cell test. `rows`: the map rows y - 1,
// y and y + 1.
template <class F>
LUNSEN_ALWAYS_INLINE void RunPixelPipeline(const F& f, PassMemo& memo, const uint8_t* const (&rows)[3], int32_t x,
                                           int32_t y, uint8_t flags) {
    const uint32_t passes = memo.Passes(f.map, rows[0], rows[1], rows[2], x, y, flags);
    if (passes == 0) return;  // a quiet cell: about half of a cel frame's
    if ((passes & ~kAverageHolds) == kEnclosedPass) {
        if (x < 0 || y < 0 || x >= f.width || y >= f.height) LUNSEN_UNREACHABLE();
        if (passes & kAverageHolds) {
            AverageEnclosedPixel(f, x, y);
        } else {
            StepCornerRestore(f, x, y, flags);
        }
    } else {
        RunPixelPasses(f, x, y, flags, passes);
    }
}

// Bit k: cell k of the first `count` (at most 64) from `cells` on carries a
// step flag (EdgeRight or EdgeDown), one cell at a time: a row's last span,
// where a 64-cell load would reach into the next stored row.
inline uint64_t StepMaskTail(const uint8_t* cells, int32_t count) {
    uint64_t mask = 0;
    for (int32_t k = 0; k < count; ++k) mask |= static_cast<uint64_t>((cells[k] & (EdgeRight | EdgeDown)) != 0) << k;
    return mask;
}

// The same for 64 cells: the only part of the visit that differs by
// instruction set. Both forms test the whole span first, since most spans
// of a frame have no step flag at all.
#if defined(LUNSEN_SIMD_SSE2)
inline uint64_t StepMask64(const uint8_t* cells) {
    const auto* v = reinterpret_cast<const __m128i*>(cells);
    const __m128i steps = _mm_set1_epi8(static_cast<char>(EdgeRight | EdgeDown));
    const __m128i c[4] = {_mm_loadu_si128(v), _mm_loadu_si128(v + 1), _mm_loadu_si128(v + 2), _mm_loadu_si128(v + 3)};
    const auto clear = [&](__m128i w) {
        return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(w, steps), _mm_setzero_si128())));
    };
    if (clear(_mm_or_si128(_mm_or_si128(c[0], c[1]), _mm_or_si128(c[2], c[3]))) == 0xffff) return 0;
    uint64_t mask = 0;
    for (int k = 0; k < 4; ++k) mask |= static_cast<uint64_t>(~clear(c[k]) & 0xffffu) << (16 * k);
    return mask;
}
#else
inline uint64_t StepMask64(const uint8_t* cells) {
    uint64_t w[8];
    std::memcpy(w, cells, sizeof w);
    constexpr uint64_t kStepBytes = 0x0101010101010101u * (EdgeRight | EdgeDown);
    if (((w[0] | w[1] | w[2] | w[3] | w[4] | w[5] | w[6] | w[7]) & kStepBytes) == 0) return 0;
    return StepMaskTail(cells, 64);
}
#endif

// Frames up to this many spans of 64 cells wide (8192 cells) keep each
// row's step masks from the scan for prefetching (VisitFlaggedCells); wider
// frames scan each row twice.
constexpr int32_t kKeptSpans = 128;

// Every cell carrying EdgeRight or EdgeDown, in raster order (cells with
// diagonal flags alone run no pass). A row is taken 64 cells at a time: the
// step mask gives one bit for every cell with a step flag, and the set bits
// are visited low to high, so the passes see the cells in the same order as
// one at a time. The bit loop ends once per 64 cells rather than once per
// cell, so sparse rows cost few mispredicted branches. The pixels around the
// flagged cells are also prefetched a couple of rows ahead
// (engine/prefetch_rows.h), from the step masks of row y + kPrefetchAhead;
// those masks are kept until the loop reaches that row (the map's rows do
// not change once final), so each row is scanned once.
template <class F>
void VisitFlaggedCells(const F& f) {
    PassMemo memo;
    const bool keep = f.width <= 64 * kKeptSpans;
    uint64_t kept[kPrefetchAhead + 1][kKeptSpans];  // row r's masks in kept[r % (kPrefetchAhead + 1)]
    for (int32_t y = 0; y < f.height; ++y) {
        f.rows->Reach(y + kVisitLead);
        const uint8_t* row = f.map.Row(y);
        const uint8_t* const rows[3] = {row - f.map.stride, row, row + f.map.stride};  // y - 1 .. y + 1
        // Row y + kPrefetchAhead is scanned in the same pass, for prefetching;
        // near the bottom that row is this one, its mask cleared. The first
        // rows were not scanned ahead.
        const bool ahead = y + kPrefetchAhead < f.height;
        const uint8_t* aheadRow = f.map.Row(ahead ? y + kPrefetchAhead : y);
        const uint64_t aheadMask = ahead ? ~uint64_t{0} : 0;
        const bool wasKept = keep && y >= kPrefetchAhead;
        uint64_t* const own = kept[y % (kPrefetchAhead + 1)];
        uint64_t* const later = kept[(y + kPrefetchAhead) % (kPrefetchAhead + 1)];
        // The span of cells from x0 on, given its step mask and that of the
        // row ahead.
        const auto visit = [&](int32_t x0, uint64_t steps, uint64_t aheadSteps) {
            if (aheadSteps != 0) PrefetchSpan(f, aheadSteps, x0, y + kPrefetchAhead);
            for (; steps != 0; steps &= steps - 1) {
                const int32_t x = x0 + std::countr_zero(steps);
                const uint8_t flags = row[x];
                // Its bit says so; telling the compiler drops the pass table's
                // own test for cells without a step flag.
                if ((flags & (EdgeRight | EdgeDown)) == 0) LUNSEN_UNREACHABLE();
                RunPixelPipeline(f, memo, rows, x, y, flags);
            }
        };
        int32_t x0 = 0, span = 0;
        for (; x0 + 64 <= f.width; x0 += 64, ++span) {
            const uint64_t aheadSteps = StepMask64(aheadRow + x0) & aheadMask;
            const uint64_t steps = wasKept ? own[span] : StepMask64(row + x0);
            if (keep) later[span] = aheadSteps;
            visit(x0, steps, aheadSteps);
        }
        if (x0 < f.width) {
            // Prefetched by whole groups of sixteen only, inside the row.
            const int32_t count = f.width - x0;
            const uint64_t wholeGroups = (uint64_t{1} << (count & ~15)) - 1;
            const uint64_t aheadSteps = StepMaskTail(aheadRow + x0, count) & aheadMask;
            const uint64_t steps = wasKept ? own[span] : StepMaskTail(row + x0, count);
            if (keep) later[span] = aheadSteps;
            visit(x0, steps, aheadSteps & wholeGroups);
        }
    }
}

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
int32_t RenderKernel(const FrameView& in, const FrameView& out, const EffectSettings& v, FrameServices& host) {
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

    // In checking builds every read of the map is checked against the frontier.
    const Frame<Px, K> frame{input,
                             output,
                             sweep.Rows().Watched(mapWorld.Map()),
                             &sweep.Rows(),
                             W,
                             H,
                             S,
                             B,
                             B / 3,
                             Px::TipWeight(S),
                             Px::HalfSoftWeight(S),
                             key};
    VisitFlaggedCells(frame);
    sweep.Rows().Reach(H - 1);  // the whole frame keyed and swept, whatever the loop reached
    return kRenderDone;
}

}  // namespace lunsen
