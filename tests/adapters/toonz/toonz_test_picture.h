// The picture the Toonz test hosts hand lunsen.plugin upstream, and what is
// cut from and made of it: staircases of opaque and half-transparent colour
// over transparency, premultiplied as the hosts hold them, placed off the
// plane's origin.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/render_frame.h"
#include "toonz_test_host.h"

namespace lunsen::adapters::toonz::testing {

// kTile32P or kTile64P samples (16-bit: the 8-bit ones widened, then
// premultiplied at 16 bits). Its steps are 20 and 12 pixels long, longer
// than tiles 48 x 32 cut them.
Picture MakePicture(int element);

// The picture's box on the plane.
toonz_rect_t Box(const Picture& p);

// `area` of the plane cut from a picture-sized RGBA image (transparent
// outside the picture), top row first.
std::vector<uint16_t> Cut(const std::vector<uint16_t>& image, const Picture& p, const PixelRect& area);

// The tiles of `area`, `w` x `h` each (smaller at the far edges).
std::vector<PixelRect> Tiles(const PixelRect& area, int64_t w, int64_t h);

// `area` of the picture smoothed by the shared renderer from that area
// alone, in premultiplied terms: divided by alpha, smoothed, multiplied.
std::vector<uint16_t> SmoothedAlone(const Picture& p, const PixelRect& area, const EffectSettings& settings);

}  // namespace lunsen::adapters::toonz::testing
