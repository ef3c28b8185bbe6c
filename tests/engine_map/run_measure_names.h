// The run measures under plain names, on a map swept whole, for tests: the
// engine expands them in place inside its passes (engine/run_walks.h).
#pragma once
#include <cstdint>

#include "engine/edge_map.h"
#include "engine/run_measures.h"
#include "engine/run_walks.h"

namespace lunsen {

// Each function passes its arguments unchanged to its namesake in walks and returns the result, so
// there is no state and no order of calls to keep. Their fixed parameter types let the step and
// thin measures be stored in plain function pointers, as run_measures_map_test.cpp does in its
// table of directions; changing such a signature breaks that table.
inline int32_t RunLeft(int32_t x, int32_t y, const EdgeMap& map) { return walks::RunLeft(x, y, map); }
inline int32_t RunRight(int32_t x, int32_t y, const EdgeMap& map) { return walks::RunRight(x, y, map); }
inline int32_t RunUp(int32_t x, int32_t y, const EdgeMap& map) { return walks::RunUp(x, y, map); }
inline int32_t RunDown(int32_t x, int32_t y, const EdgeMap& map) { return walks::RunDown(x, y, map); }

inline int32_t ThinRunLeft(int32_t x, int32_t y, const EdgeMap& map) { return walks::ThinRunLeft(x, y, map); }
inline int32_t ThinRunRight(int32_t x, int32_t y, const EdgeMap& map) { return walks::ThinRunRight(x, y, map); }
inline int32_t ThinRunUp(int32_t x, int32_t y, const EdgeMap& map) { return walks::ThinRunUp(x, y, map); }
inline int32_t ThinRunDown(int32_t x, int32_t y, const EdgeMap& map) { return walks::ThinRunDown(x, y, map); }

inline int32_t CompressRun(int32_t n) { return walks::CompressRun(n); }

// The size is passed separately from the map and must follow its orientation: for a transposed map
// the tests swap x with y and width with height, and change the kind to match.
inline bool IsIsolatedBlock(int32_t kind, int32_t x, int32_t y, int32_t width, int32_t height, const EdgeMap& map) {
    return walks::IsIsolatedBlock(kind, x, y, width, height, map);
}

inline int32_t RunSoftness(int32_t kind, int32_t I, int32_t O, int32_t S, int32_t x, int32_t y, int32_t width,
                           int32_t height, const EdgeMap& map) {
    return walks::RunSoftness(kind, I, O, S, x, y, width, height, map);
}

// The map tests expect a softness of 0 whenever the length is 0, and a length no greater than the
// larger image side.
inline MeasuredRun MeasureLeftRun(int32_t x, int32_t y, int32_t S, const EdgeMap& map) {
    return walks::MeasureLeftRun(x, y, S, map);
}
inline MeasuredRun MeasureRightRun(int32_t x, int32_t y, int32_t S, const EdgeMap& map) {
    return walks::MeasureRightRun(x, y, S, map);
}
inline MeasuredRun MeasureUpRun(int32_t x, int32_t y, int32_t S, const EdgeMap& map) {
    return walks::MeasureUpRun(x, y, S, map);
}
inline MeasuredRun MeasureDownRun(int32_t x, int32_t y, int32_t S, const EdgeMap& map) {
    return walks::MeasureDownRun(x, y, S, map);
}

}  // namespace lunsen
