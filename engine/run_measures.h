// What the run measures (engine/run_walks.h) report: how far a boundary
// leaves a one-pixel step, read from the edge-flag map alone. Shared by
// every depth and key mode.
#pragma once
#include <cstdint>

#include "engine/edge_map.h"

namespace lunsen {

enum RunKind : int32_t { RunKindLeft = 0, RunKindRight = 1, RunKindUp = 2, RunKindDown = 3 };

// A run measured from both ends: its length I (0: no step run) and the
// softness J of its ramp: RunSoftness when the far end lies inside the image
// and measures a run back, S when it does not, 0 when I is 0. The image's
// width and height are the map's own `width` and `height`.
struct MeasuredRun {
    int32_t length;
    int32_t softness;
};

}  // namespace lunsen
