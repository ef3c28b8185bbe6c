// Moving samples between a file's raster and a host world.
//
// The host's 16-bit channels run 0..32768, files' 0..65535: the maps are
// effect/pixels.h's SampleToHost16 and HostToSample16.
//
// 8-bit and float samples pass unchanged. Pixels without alpha get the
// host's full alpha (255, 32768, 1.0).
#pragma once
#include <cstdint>

#include "cli/raster.h"
#include "effect/pixels.h"
#include "hostrt/hostrt.h"

namespace lunsen::cli {

// The world's depth must match the sample type: 8 for uint8_t, 16 for
// uint16_t, 32 for float; its size must match the raster's.
void RasterToWorld(const Raster<uint8_t>& raster, hostrt::World& world);
void RasterToWorld(const Raster<uint16_t>& raster, hostrt::World& world);
void RasterToWorld(const Raster<float>& raster, hostrt::World& world);

// Fills raster (whose channels say whether alpha is kept) from the world.
void WorldToRaster(const hostrt::World& world, Raster<uint8_t>& raster);
void WorldToRaster(const hostrt::World& world, Raster<uint16_t>& raster);
void WorldToRaster(const hostrt::World& world, Raster<float>& raster);

// Colour times alpha and back, on the file's scale (255, 65535, 1.0),
// rounded to nearest for integers. A pixel of alpha 0 keeps its colour when
// unpremultiplied (there is nothing to divide by), as does float alpha <= 0.
void Premultiply(Raster<uint8_t>& raster);
void Premultiply(Raster<uint16_t>& raster);
void Premultiply(Raster<float>& raster);
void Unpremultiply(Raster<uint8_t>& raster);
void Unpremultiply(Raster<uint16_t>& raster);
void Unpremultiply(Raster<float>& raster);

}  // namespace lunsen::cli
