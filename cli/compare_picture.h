// The before/after picture of --compare: the input and the output side by
// side, and under them the same two views of the busiest edge area (the
// 64x64 window holding the most edge pixels of the input) magnified four
// times with nearest-neighbour scaling. Transparency is shown over a grey
// checkerboard; the magnified window is framed in yellow in the full views.
// Pictures more than 1024 pixels wide or high are shown shrunk by a whole
// factor in the full views (so that viewers open the compare picture and it
// stays quick to make); the magnified window is always at full resolution.
//
//   +-------------------------------------+
//   |  [    before    ]  [    after     ]  |
//   |        [before x4]  [after x4]       |
//   +-------------------------------------+
#pragma once
#include <cstdint>

#include "cli/raster.h"

namespace lunsen::cli {

inline constexpr int kCompareWindow = 64;
inline constexpr int kCompareZoom = 4;
inline constexpr int kCompareOverview = 1024;  // largest side of a full view

// The picture shrunk by `factor` (>= 1): each pixel the average of a block
// of factor x factor (fewer at the right and bottom ends), colour weighted
// by alpha.
Raster<uint8_t> Shrink(const Raster<uint8_t>& picture, int factor);

struct Window {
    int x = 0, y = 0, width = 0, height = 0;
};

// 8-bit RGBA for display: 16-bit file values scaled to 0..255, float clamped
// to 0..1 (no tone mapping), full alpha where there is none.
Raster<uint8_t> DisplayCopy(const Raster<uint8_t>& raster);
Raster<uint8_t> DisplayCopy(const Raster<uint16_t>& raster);
Raster<uint8_t> DisplayCopy(const Raster<float>& raster);

// The window (at most 64x64, smaller for smaller pictures) with the most
// pixels that differ from their right or lower neighbour by more than
// `threshold` in some channel; the first in raster order on ties.
Window BusiestWindow(const Raster<uint8_t>& display, int threshold);

// The composed picture, 8-bit RGB. Both inputs are DisplayCopy results of
// the same size.
Raster<uint8_t> ComposeCompare(const Raster<uint8_t>& before, const Raster<uint8_t>& after, int threshold);

}  // namespace lunsen::cli
