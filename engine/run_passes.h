// The run passes: ramps along the horizontal runs at a vertical step and the
// vertical runs at a horizontal step, and TipBlend across a vertical step
// that nothing else smoothed. Reads the map (run measures) and the input
// (one source colour per ramp); writes the output. Ramps stop at the border.
//
//   step at (x, y), EdgeRight:      A A A A | B B B B
//                                   <-left--+--right->
// Each side takes the colour across the step, from the pixel next to it on.
#pragma once
#include <cstdint>

#include "engine/frame.h"
#include "engine/ramps.h"
#include "engine/run_measures.h"
#include "engine/run_walks.h"

namespace lunsen {

// Source (x + 1, y); blends (x, y), (x - 1, y), ... down to column 0.
template <class F, class RampT>
void BlendRunLeft(const F& f, int32_t x, int32_t y, RampT ramp) {
    const auto source = f.Source(x + 1, y);
    ForEachWeight(ramp, x + 1, [&](int32_t k, auto w) { f.Blend(x - k, y, source, w); });
}

// Source (x, y); blends (x + 1, y), ... up to column W - 1.
template <class F, class RampT>
void BlendRunRight(const F& f, int32_t x, int32_t y, RampT ramp) {
    const auto source = f.Source(x, y);
    ForEachWeight(ramp, f.width - 1 - x, [&](int32_t k, auto w) { f.Blend(x + 1 + k, y, source, w); });
}

// Source (x, y + 1); blends (x, y), (x, y - 1), ... up to row 0.
template <class F, class RampT>
void BlendRunUp(const F& f, int32_t x, int32_t y, RampT ramp) {
    const auto source = f.Source(x, y + 1);
    ForEachWeight(ramp, y + 1, [&](int32_t k, auto w) { f.Blend(x, y - k, source, w); });
}

// Source (x, y); blends (x, y + 1), ... down to row H - 1; a ramp can reach
// past the rows its run measure read, so each row is made final first.
template <class F, class RampT>
void BlendRunDown(const F& f, int32_t x, int32_t y, RampT ramp) {
    const auto source = f.Source(x, y);
    ForEachWeight(ramp, f.height - 1 - y, [&](int32_t k, auto w) {
        f.rows->Reach(y + 1 + k);
        f.Blend(x, y + 1 + k, source, w);
    });
}

// Passes 1, 2, 5 and 6 of the pixel pipeline. A step run (half ramp of its
// step softness) wins; only without one is the thin line of the same
// direction tried (full ramp of Softness).
//
// Each pass first asks whether its measures can count anything at all
// (LeftRunCanStart and the like, engine/run_walks.h): on a straight
// boundary, most of a frame's flagged cells, that saves four measures.

template <class F>
void LeftRunPass(const F& f, int32_t x, int32_t y, PixelState& state) {
    if (!walks::LeftRunCanStart(f, x, y)) return;
    const MeasuredRun run = walks::MeasureLeftRun(x, y, f.softness, f);
    if (run.length > 0) {
        BlendRunLeft(f, x, y, F::Px::HalfRamp(run.softness, run.length, f.bias));
        state.leftHandled = true;
    } else if (const int32_t n = walks::ThinRunLeft(x, y, f); n > 0) {
        BlendRunLeft(f, x, y, F::Px::FullRamp(f.softness, n, f.thinBias));
        state.leftHandled = true;
        state.thinApplied = true;
    }
}

template <class F>
void RightRunPass(const F& f, int32_t x, int32_t y, PixelState& state) {
    if (!walks::RightRunCanStart(f, x, y)) return;
    const MeasuredRun run = walks::MeasureRightRun(x, y, f.softness, f);
    if (run.length > 0) {
        BlendRunRight(f, x, y, F::Px::HalfRamp(run.softness, run.length, f.bias));
        state.rightHandled = true;
    } else if (const int32_t n = walks::ThinRunRight(x, y, f); n > 0) {
        BlendRunRight(f, x, y, F::Px::FullRamp(f.softness, n, f.thinBias));
        state.rightHandled = true;
        state.thinApplied = true;
    }
}

// The top row has no run upward (MeasureUpRun gives length 0 there).
template <class F>
void UpRunPass(const F& f, int32_t x, int32_t y, PixelState& state) {
    if (!walks::UpRunCanStart(f, x, y)) return;
    const MeasuredRun run = walks::MeasureUpRun(x, y, f.softness, f);
    if (run.length > 0) {
        BlendRunUp(f, x, y, F::Px::HalfRamp(run.softness, run.length, f.bias));
    } else if (const int32_t n = walks::ThinRunUp(x, y, f); n > 0) {
        BlendRunUp(f, x, y, F::Px::FullRamp(f.softness, n, f.thinBias));
        state.thinApplied = true;
    }
}

template <class F>
void DownRunPass(const F& f, int32_t x, int32_t y, PixelState& state) {
    if (!walks::DownRunCanStart(f, x, y)) return;
    const MeasuredRun run = walks::MeasureDownRun(x, y, f.softness, f);
    if (run.length > 0) {
        BlendRunDown(f, x, y, F::Px::HalfRamp(run.softness, run.length, f.bias));
    } else if (const int32_t n = walks::ThinRunDown(x, y, f); n > 0) {
        BlendRunDown(f, x, y, F::Px::FullRamp(f.softness, n, f.thinBias));
        state.thinApplied = true;
    }
}

// A diagonal boundary crosses the step: one of the rising and one of the
// falling diagonal flags beside it is set.
template <class F>
bool DiagonalCrossesStep(const F& f, int32_t x, int32_t y) {
    return (At<0, 0>(f, x, y, EdgeDiagUp) || At<0, -1>(f, x, y, EdgeDiagUp)) &&
           (At<0, 0>(f, x, y, EdgeDiagDown) || At<0, -1>(f, x, y, EdgeDiagDown));
}

// Pass 3's fallback: a light exchange of colour across a vertical step that
// no run explains, on each side not already ramped.
template <class F>
void TipBlend(const F& f, int32_t x, int32_t y, const PixelState& state) {
    if (DiagonalCrossesStep(f, x, y)) return;
    if (!state.rightHandled) f.Blend(x + 1, y, f.Source(x, y), f.tipWeight);
    if (!state.leftHandled) f.Blend(x, y, f.Source(x + 1, y), f.tipWeight);
}

}  // namespace lunsen
