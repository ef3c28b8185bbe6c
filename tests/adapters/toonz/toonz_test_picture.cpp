/*
 * Draws one fixed picture in straight 8-bit colour and turns it into premultiplied samples at
 * either depth. Plane rows count upward while stored rows run from the top, and Cut is where the
 * two are reconciled. SmoothedAlone feeds such a cut to Smoothed, so its result depends on nothing
 * beyond the area given.
 */
#include "toonz_test_picture.h"

#include <algorithm>

#include "adapters/rgba_render.h"
#include "effect/alpha.h"

namespace lunsen::adapters::toonz::testing {
namespace {

constexpr int32_t kWidth = 160, kHeight = 120;

// T must match `depth`: uint8_t with Bits8, uint16_t with Bits16. An empty result means the
// renderer returned an error.
template <class T>
std::vector<uint16_t> Smoothed(std::vector<uint16_t> premultiplied, int64_t w, int64_t h, PixelDepth depth,
                               const EffectSettings& settings) {
    std::vector<T> rgba(premultiplied.begin(), premultiplied.end());
    effect::Unpremultiply(rgba.data(), rgba.size() / 4);
    RgbaRenderer renderer;
    // The same buffer is source and destination, so the input samples are overwritten.
    if (!renderer.Render(depth, rgba.data(), rgba.data(), w, h, settings).empty()) return {};
    effect::Premultiply(rgba.data(), rgba.size() / 4);
    return std::vector<uint16_t>(rgba.begin(), rgba.end());
}

}  // namespace

Picture MakePicture(int element) {
    Picture p;
    p.element = element;
    p.x0 = -37, p.y0 = 22;
    p.width = kWidth, p.height = kHeight;
    std::vector<uint8_t> straight(static_cast<size_t>(kWidth) * kHeight * 4, 0);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            uint8_t* px = &straight[(static_cast<size_t>(y) * kWidth + x) * 4];
            // Integer division makes the staircase: the edge is at row 15 for x 0..19, row 16 for
            // x 20..39, up to row 22 from x 140.
            const bool upper = (y < 15 + x / 20);
            const bool lower = (y > 70 + x / 12);
            const bool disc = ((x - 110) * (x - 110) + (y - 45) * (y - 45) < 500);
            if (upper) px[0] = 230, px[1] = 40, px[2] = 30, px[3] = 255;
            if (lower) px[0] = 20, px[1] = 90, px[2] = 200, px[3] = 128;
            if (disc) px[0] = 250, px[1] = 250, px[2] = 250, px[3] = 255;
        }
    if (element == kTile64P) {
        p.rgba.resize(straight.size());
        // 257 maps 255 to 65535 exactly, and alpha 128 to 32896.
        for (size_t i = 0; i < straight.size(); ++i) p.rgba[i] = static_cast<uint16_t>(straight[i] * 257);
        effect::Premultiply(p.rgba.data(), p.rgba.size() / 4);
    } else {
        effect::Premultiply(straight.data(), straight.size() / 4);
        p.rgba.assign(straight.begin(), straight.end());
    }
    return p;
}

toonz_rect_t Box(const Picture& p) {
    return toonz_rect_t{static_cast<double>(p.x0), static_cast<double>(p.y0), static_cast<double>(p.x0 + p.width),
                        static_cast<double>(p.y0 + p.height)};
}

std::vector<uint16_t> Cut(const std::vector<uint16_t>& image, const Picture& p, const PixelRect& area) {
    std::vector<uint16_t> part;
    for (int64_t y = area.y1 - 1; y >= area.y0; --y)
        for (int64_t x = area.x0; x < area.x1; ++x) {
            // Flips the rows: with y0 = 22 and height 120, plane row 141 is stored row 0 and row
            // 22 is stored row 119.
            const int64_t px = x - p.x0, py = p.height - 1 - (y - p.y0);
            const bool inside = px >= 0 && py >= 0 && px < p.width && py < p.height;
            for (int c = 0; c < 4; ++c)
                part.push_back(inside ? image[(static_cast<size_t>(py) * p.width + px) * 4 + c] : uint16_t{0});
        }
    return part;
}

// `w` and `h` must be positive, or the loops never advance. A 160 x 120 area in 48 x 32 tiles
// gives 4 x 4, the last column 16 wide and the last row 24 high.
std::vector<PixelRect> Tiles(const PixelRect& area, int64_t w, int64_t h) {
    std::vector<PixelRect> tiles;
    for (int64_t y = area.y0; y < area.y1; y += h)
        for (int64_t x = area.x0; x < area.x1; x += w)
            tiles.push_back(PixelRect{x, y, std::min(x + w, area.x1), std::min(y + h, area.y1)});
    return tiles;
}

std::vector<uint16_t> SmoothedAlone(const Picture& p, const PixelRect& area, const EffectSettings& settings) {
    std::vector<uint16_t> cut = Cut(p.rgba, p, area);
    if (p.element == kTile64P)
        return Smoothed<uint16_t>(cut, area.Width(), area.Height(), PixelDepth::Bits16, settings);
    return Smoothed<uint8_t>(cut, area.Width(), area.Height(), PixelDepth::Bits8, settings);
}

}  // namespace lunsen::adapters::toonz::testing
