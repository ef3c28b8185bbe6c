// The Toonz hosts' rasters to the engine's frames and back. A host raster
// (32P: 8-bit, 64P: 16-bit samples) holds per pixel blue, green, red, alpha
// ("matte") in memory order, colour premultiplied by alpha, rows bottom-up
// `stride` bytes apart. The renderer (adapters/rgba_render.h) takes straight
// red, green, blue, alpha, rows top-down. The division and multiplication by
// alpha are the renderer's own (effect/alpha.h), so a frame comes out as a
// premultiplied file does from `lunsen render --premultiplied`.
#pragma once
#include <cstddef>
#include <cstdint>

namespace lunsen::adapters::toonz {

struct HostRaster {
    uint8_t* base;     // the bottom row's first pixel
    ptrdiff_t stride;  // bytes from a row to the one above it
    int32_t width, height;
};

// A rectangle of a raster: x from the left, y from the bottom row.
struct RasterArea {
    int32_t x, y, width, height;
};

// Copies `area` of `raster` into `rgba` (area.width x area.height pixels,
// top row first), straight.
template <class T>
void ReadStraightRgba(const HostRaster& raster, const RasterArea& area, T* rgba);

// Writes the area.width x area.height pixels of `rgba` starting at column
// `fromX`, row `fromY` (from the top) of an image `rgbaWidth` wide into
// `area` of `raster`, premultiplied.
template <class T>
void WritePremultipliedRgba(const T* rgba, int32_t rgbaWidth, int32_t fromX, int32_t fromY, const HostRaster& raster,
                            const RasterArea& area);

// Clears `area` of `raster` to transparent black.
void ClearArea(const HostRaster& raster, const RasterArea& area, int32_t bytesPerPixel);

}  // namespace lunsen::adapters::toonz
