// The areas of the render's plane the plug-in answers for and reads.
//
// The bounding box: the hosts hand the upstream's box already mapped by the
// render's affine and map the plug-in's answer by it again, so the answer is
// the upstream's box mapped back by the inverse (the effect neither grows nor
// moves its input). A box too large to be a picture (the hosts' infinite
// box) or an affine without inverse is answered unchanged.
//
// The area read for an output tile: blends reach along whole runs of an
// edge, so a tile equals that part of the whole-frame render only when both
// smooth the same picture. With the camera's box known, that is the whole
// camera (with the tile, should it reach outside) inside the upstream's box;
// without it, or when that is larger than a frame may be, the tile widened by
// kTileMargin on each side.
#pragma once
#include <cstdint>

#include "adapters/toonz/toonz_interface.h"

namespace lunsen::adapters::toonz {

// Whole pixels of the render's plane, x0 <= x < x1, y0 <= y < y1.
struct PixelRect {
    int64_t x0, y0, x1, y1;

    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    int64_t Width() const { return x1 - x0; }
    int64_t Height() const { return y1 - y0; }
    bool operator==(const PixelRect&) const = default;
};

inline constexpr int32_t kTileMargin = 64;

// The pixels `r` touches (an empty rectangle for an empty or unusable one).
PixelRect Outward(const toonz_rect_t& r);
PixelRect Intersect(const PixelRect& a, const PixelRect& b);

// The answer to do_get_bbox for the upstream box `upstream`.
toonz_rect_t UnmappedBox(const toonz_rect_t& upstream, const toonz_affine_t& affine);

// The area to read for output tile `out`, the upstream's box being
// `upstream` and the camera's `camera` (empty when unknown); frames are at
// most `maxSide` pixels a side. Empty when nothing upstream reaches it.
PixelRect ReadArea(const PixelRect& out, const toonz_rect_t& upstream, const toonz_rect_t& camera, int64_t maxSide);

}  // namespace lunsen::adapters::toonz
