/*
 * Moves pixels between the host's bottom-up, blue-first, premultiplied raster and top-down,
 * red-first, straight-alpha buffers. Reading swaps and then unpremultiplies; writing premultiplies
 * and then swaps. Areas are counted from the raster's bottom row and are not checked against its
 * size, so callers must pass ones that fit.
 */
#include "adapters/toonz/toonz_pixels.h"

#include <cstring>
#include <vector>

#include "effect/alpha.h"

namespace lunsen::adapters::toonz {
namespace {

// The address of pixel x of the raster's row `fromBottom`.
template <class T>
T* PixelAt(const HostRaster& raster, int32_t x, int32_t fromBottom) {
    // The stride is in bytes, so it is applied before the cast; x then counts four elements of T a
    // pixel.
    return reinterpret_cast<T*>(raster.base + raster.stride * fromBottom) + static_cast<size_t>(x) * 4;
}

// Blue, green, red, alpha to red, green, blue, alpha, or back: the same swap.
template <class T>
void SwapRedBlue(const T* from, T* to, int32_t pixels) {
    for (int32_t i = 0; i < pixels; ++i, from += 4, to += 4) {
        const T b = from[0], g = from[1], r = from[2], a = from[3];
        to[0] = r, to[1] = g, to[2] = b, to[3] = a;
    }
}

}  // namespace

template <class T>
void ReadStraightRgba(const HostRaster& raster, const RasterArea& area, T* rgba) {
    // With area.y = 10 and height = 4, row 0 comes from raster row 13 and row 3 from raster row
    // 10.
    for (int32_t row = 0; row < area.height; ++row) {
        // Image row `row` from the top is raster row area.y + height - 1 - row.
        const T* from = PixelAt<T>(raster, area.x, area.y + area.height - 1 - row);
        T* to = rgba + static_cast<size_t>(row) * area.width * 4;
        SwapRedBlue(from, to, area.width);
        // Runs in place on the output, leaving the host's raster untouched.
        effect::Unpremultiply(to, static_cast<size_t>(area.width));
    }
}

template <class T>
void WritePremultipliedRgba(const T* rgba, int32_t rgbaWidth, int32_t fromX, int32_t fromY, const HostRaster& raster,
                            const RasterArea& area) {
    // One scratch row, reused throughout, because premultiplying works in place and rgba is const.
    std::vector<T> line(static_cast<size_t>(area.width) * 4);
    for (int32_t row = 0; row < area.height; ++row) {
        // With rgbaWidth 100, fromX 2 and fromY 3, the first row starts at pixel 302, element
        // 1208.
        const T* from = rgba + (static_cast<size_t>(fromY + row) * rgbaWidth + fromX) * 4;
        std::memcpy(line.data(), from, line.size() * sizeof(T));
        effect::Premultiply(line.data(), static_cast<size_t>(area.width));
        SwapRedBlue(line.data(), PixelAt<T>(raster, area.x, area.y + area.height - 1 - row), area.width);
    }
}

void ClearArea(const HostRaster& raster, const RasterArea& area, int32_t bytesPerPixel) {
    // No row flip is needed here, as every row gets the same zeros.
    for (int32_t row = 0; row < area.height; ++row)
        std::memset(raster.base + raster.stride * (area.y + row) + static_cast<ptrdiff_t>(area.x) * bytesPerPixel, 0,
                    static_cast<size_t>(area.width) * bytesPerPixel);
}

// The template bodies live in this source file, so other files can link only against the types
// instantiated here.
template void ReadStraightRgba<uint8_t>(const HostRaster&, const RasterArea&, uint8_t*);
template void ReadStraightRgba<uint16_t>(const HostRaster&, const RasterArea&, uint16_t*);
template void WritePremultipliedRgba<uint8_t>(const uint8_t*, int32_t, int32_t, int32_t, const HostRaster&,
                                              const RasterArea&);
template void WritePremultipliedRgba<uint16_t>(const uint16_t*, int32_t, int32_t, int32_t, const HostRaster&,
                                               const RasterArea&);

}  // namespace lunsen::adapters::toonz
