// How far down the edge map and the output are final while a frame is swept
// a band at a time just ahead of the passes (engine/sweep_ahead.h). Rows
// 0 .. Ready() - 1 of the map hold their flags, and the sweep will read no
// output row above Ready() again (in keyed kernels, those rows hold their
// keyed copy), so a pass may read those rows of the map and read and write
// those rows of the output. A pass that follows a boundary further down
// advances the frontier first, with Reach. Checking builds abort on a read
// or write below the frontier (EdgeMap::CheckFinal, CheckOutputRow).
#pragma once
#include <cstdint>
#include <limits>

#include "engine/edge_map.h"

namespace lunsen {

class FinalRows {
public:
    // Sweeps at least through `row` and answers how many rows are final.
    using Extend = int32_t (*)(void* sweep, int32_t row);

    // Every row final: a map swept whole before the passes.
    FinalRows() = default;
    // No row final yet; `extend` makes them final.
    FinalRows(void* sweep, Extend extend) : ready_(0), sweep_(sweep), extend_(extend) {}
    FinalRows(const FinalRows&) = delete;
    FinalRows& operator=(const FinalRows&) = delete;

    // Makes rows 0 .. row final.
    void Reach(int32_t row) {
        if (row >= ready_) ready_ = extend_(sweep_, row);
    }
    int32_t Ready() const { return ready_; }

    // The map as the passes read it: in checking builds, every read of a row
    // below the frontier aborts (EdgeMap::CheckFinal); otherwise the map
    // itself.
#if defined(LUNSEN_CHECK_FRONTIER)
    EdgeMap Watched(EdgeMap map) const {
        map.finalRows = &ready_;
        return map;
    }
    // Aborts if output row y is not final yet: a blend below the frontier
    // would be swept (or, keyed, overwritten by the keyed copy) afterwards,
    // and a read would see the row before its keyed copy.
    void CheckOutputRow(int32_t y) const {
        if (y < ready_) return;
        std::fprintf(stderr,
                     "lunsen: output row %d used before it is final (rows 0 .. %d are): "
                     "a pass going down must Reach the row first\n",
                     y, ready_ - 1);
        std::abort();
    }
#else
    const EdgeMap& Watched(const EdgeMap& map) const { return map; }
    void CheckOutputRow(int32_t) const {}
#endif

private:
    int32_t ready_ = std::numeric_limits<int32_t>::max();
    void* sweep_ = nullptr;
    Extend extend_ = nullptr;
};

}  // namespace lunsen
