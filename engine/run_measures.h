// Run measures: how far a boundary leaves a one-pixel step, read from the
// edge-flag map alone. Shared by every depth and key mode.
#pragma once
#include <cstdint>

#include "engine/edge_map.h"

namespace lunsen {

enum RunKind : int32_t { RunKindLeft = 0, RunKindRight = 1, RunKindUp = 2, RunKindDown = 3 };

// At an EdgeRight cell.
int32_t RunLeft(int32_t x, int32_t y, const EdgeMap& map);
int32_t RunRight(int32_t x, int32_t y, const EdgeMap& map);
// At an EdgeDown cell.
int32_t RunUp(int32_t x, int32_t y, const EdgeMap& map);
int32_t RunDown(int32_t x, int32_t y, const EdgeMap& map);

// Length of a one-pixel-thick line ending at the step, already compressed.
int32_t ThinRunLeft(int32_t x, int32_t y, const EdgeMap& map);
int32_t ThinRunRight(int32_t x, int32_t y, const EdgeMap& map);
int32_t ThinRunUp(int32_t x, int32_t y, const EdgeMap& map);
int32_t ThinRunDown(int32_t x, int32_t y, const EdgeMap& map);

int32_t CompressRun(int32_t n);
bool IsIsolatedBlock(int32_t kind, int32_t x, int32_t y, int32_t width, int32_t height, const EdgeMap& map);
int32_t RunSoftness(int32_t kind, int32_t I, int32_t O, int32_t S, int32_t x, int32_t y, int32_t width, int32_t height,
                    const EdgeMap& map);

// A run measured from both ends: its length I (0: no step run) and the
// softness J of its ramp: RunSoftness when the far end lies inside the image
// and measures a run back, S when it does not, 0 when I is 0. The image's
// width and height are the map's own `width` and `height`.
struct MeasuredRun {
    int32_t length;
    int32_t softness;
};
MeasuredRun MeasureLeftRun(int32_t x, int32_t y, int32_t S, const EdgeMap& map);
MeasuredRun MeasureRightRun(int32_t x, int32_t y, int32_t S, const EdgeMap& map);
MeasuredRun MeasureUpRun(int32_t x, int32_t y, int32_t S, const EdgeMap& map);
MeasuredRun MeasureDownRun(int32_t x, int32_t y, int32_t S, const EdgeMap& map);

}  // namespace lunsen
