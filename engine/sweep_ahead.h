// The edge map swept a band of rows at a time just ahead of the main loop,
// instead of all at once before it: the loop then finds the map rows and the
// output rows the sweep has just read still in the cache, where a sweep of
// the whole frame would have pushed them out long before the loop got there.
//
// The map and the output look exactly as after a whole-frame sweep wherever
// the passes read them: a pass reads map rows and writes output rows only
// below the frontier (rows the sweep has finished, and so the only output
// rows it has read). The main loop keeps the frontier a few rows ahead of its
// own row, which covers every fixed offset the passes use (two rows down at
// most); walks and blends that follow a boundary further down move the
// frontier themselves (engine/final_rows.h). In keyed kernels each band is first
// keyed into the output, so the keyed copy also stays ahead of every blend.
#pragma once
#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/color_key.h"
#include "engine/edge_map.h"
#include "engine/edge_sweep.h"
#include "engine/final_rows.h"
#include "engine/world_view.h"

namespace lunsen {

template <class Px, KeyMode K>
class SweepAhead {
public:
    using Pixel = typename Px::Pixel;
    using Threshold = decltype(Px::ScaleSetting(0));

    // Rows swept at a time. A build may sweep one row at a time instead
    // (LUNSEN_SWEEP_BAND=1, the portable test build), so that a pass that
    // reads below the frontier without reaching it first reads unswept rows
    // in frames of a few rows already, not only in tall ones.
#if defined(LUNSEN_SWEEP_BAND)
    static constexpr int32_t kBand = LUNSEN_SWEEP_BAND;
#else
    static constexpr int32_t kBand = 16;
#endif

    // `map` is zeroed and laid out for the frame. The output holds the plain
    // copy already (no key), or gets its keyed copy band by band from here.
    // Nothing is swept yet: Rows() reaches further as the passes ask.
    SweepAhead(const WorldView<Pixel>& input, const WorldView<Pixel>& output, Threshold threshold,
               const KeyRule<Px, K>& key, const EdgeMap& map)
        : input_(input), output_(output), threshold_(threshold), key_(key), map_(map) {}
    SweepAhead(const SweepAhead&) = delete;
    SweepAhead& operator=(const SweepAhead&) = delete;

    FinalRows& Rows() { return rows_; }

private:
    // Sweeps (keying first where needed) at least through `row`, a band at a
    // time; the whole map once the last row is reached.
    static int32_t Extend(void* self, int32_t row) {
        auto& s = *static_cast<SweepAhead*>(self);
        const int32_t height = s.map_.height;
        const int32_t swept = s.rows_.Ready();
        const int32_t end = std::min(height, std::max(row + 1, swept + kBand));
        if constexpr (K != KeyMode::None) {
            // Sweeping row end - 1 reads row end, so that one is keyed too.
            const int32_t keyEnd = std::min(height, end + 1);
            CopyWithKey(s.input_, s.output_, s.key_, s.keyed_, keyEnd);
            s.keyed_ = keyEnd;
        }
        SweepEdgeMapRows(s.output_, s.threshold_, s.map_, swept, end);
        return end == height ? std::numeric_limits<int32_t>::max() : end;
    }

    WorldView<Pixel> input_, output_;
    Threshold threshold_;
    KeyRule<Px, K> key_;
    EdgeMap map_;
    FinalRows rows_{this, &Extend};
    int32_t keyed_ = 0;  // output rows 0 .. keyed_ - 1 hold the keyed copy
};

}  // namespace lunsen
