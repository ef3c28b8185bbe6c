// The sweep that fills the edge-flag map from the output world; the
// difference test is the depth's own.
#pragma once
#include <cstdint>

#include "engine/edge_map.h"
#include "engine/rgba_pixel.h"
#include "engine/world_view.h"
#include "sdk/pf_world.h"

namespace lunsen {

// The 511-entry table |i - 255|, shared with the colour key.
extern const int32_t kDifferenceTable[511];

bool PixelsDiffer(const PF_Pixel& a, const PF_Pixel& b, int32_t threshold);
bool PixelsDiffer16(const PF_Pixel16& a, const PF_Pixel16& b, int32_t threshold);
bool PixelsDifferFloat(const PF_PixelFloat& a, const PF_PixelFloat& b, float threshold);

// The instruction sets a sweep can use, narrowest first. Each fills exactly
// the map the portable one fills; a set the build or the processor lacks,
// or that has no sweep for the depth (AVX2: 8-bit only), falls back to the
// widest narrower one.
enum class SweepIsa : uint8_t { Portable, Sse2, Avx2 };

// The widest set this build and processor run, decided once per process.
SweepIsa ProcessSweepIsa();

// ColorThreshold in the depth's own scale (8-bit as is, 16-bit converted,
// float divided by 255).
template <class Pixel>
struct SweepThresholdOf {
    using Type = int32_t;
};
template <>
struct SweepThresholdOf<PF_PixelFloat> {
    using Type = float;
};
template <>
struct SweepThresholdOf<RgbaPixelFloat> : SweepThresholdOf<PF_PixelFloat> {};
template <class Pixel>
using SweepThreshold = typename SweepThresholdOf<Pixel>::Type;

// Fills the cells of rows yBegin .. yEnd - 1 of `map` (zeroed beforehand,
// laid out for the width and height of `pixels`), reading those rows of
// `pixels` and the row below each; the range is clipped to 0 .. H. Writes
// only cells of columns 0 .. W - 1 and reads only pixels inside the world.
// Sweeping consecutive ranges that cover 0 .. H fills the map one sweep of
// the whole frame fills, so a frame can be swept a band at a time right
// behind whatever writes its rows. The inline forms of the three difference
// tests are in engine/pixels_differ.h.
template <class Pixel>
void SweepEdgeMapRows(const WorldView<Pixel>& pixels, SweepThreshold<Pixel> threshold, const EdgeMap& map,
                      int32_t yBegin, int32_t yEnd, SweepIsa isa = ProcessSweepIsa());

// The whole frame.
template <class Pixel>
void SweepEdgeMap(const WorldView<Pixel>& pixels, SweepThreshold<Pixel> threshold, const EdgeMap& map,
                  SweepIsa isa = ProcessSweepIsa()) {
    SweepEdgeMapRows(pixels, threshold, map, 0, pixels.height, isa);
}

extern template void SweepEdgeMapRows(const WorldView<PF_Pixel>&, int32_t, const EdgeMap&, int32_t, int32_t, SweepIsa);
extern template void SweepEdgeMapRows(const WorldView<PF_Pixel16>&, int32_t, const EdgeMap&, int32_t, int32_t,
                                      SweepIsa);
extern template void SweepEdgeMapRows(const WorldView<PF_PixelFloat>&, float, const EdgeMap&, int32_t, int32_t,
                                      SweepIsa);
// The same on frames laid out red, green, blue, alpha.
extern template void SweepEdgeMapRows(const WorldView<RgbaPixel8>&, int32_t, const EdgeMap&, int32_t, int32_t,
                                      SweepIsa);
extern template void SweepEdgeMapRows(const WorldView<RgbaPixel16>&, int32_t, const EdgeMap&, int32_t, int32_t,
                                      SweepIsa);
extern template void SweepEdgeMapRows(const WorldView<RgbaPixelFloat>&, float, const EdgeMap&, int32_t, int32_t,
                                      SweepIsa);

}  // namespace lunsen
