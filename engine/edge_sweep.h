// The sweep that fills the edge-flag map from the output world, four pixels
// per step; the difference test is the depth's own.
#pragma once
#include <cstdint>

#include "engine/edge_map.h"
#include "engine/world_view.h"
#include "sdk/pf_world.h"

namespace lunsen {

// The 511-entry table |i - 255|, shared with the colour key.
extern const int32_t kDifferenceTable[511];

bool PixelsDiffer(const PF_Pixel& a, const PF_Pixel& b, int32_t threshold);
bool PixelsDiffer16(const PF_Pixel16& a, const PF_Pixel16& b, int32_t threshold);
bool PixelsDifferFloat(const PF_PixelFloat& a, const PF_PixelFloat& b, float threshold);

// Fills `map` (zeroed beforehand, laid out for the width and height of
// `pixels`) from `pixels`. Threshold: ColorThreshold in the depth's own scale
// (8-bit as is, 16-bit converted, float divided by 255). Writes only cells of
// rows 0 .. H-1 and columns 0 .. W-1; reads only pixels inside the world.
// The inline forms of the three tests are in engine/pixels_differ.h.
void SweepEdgeMap(const WorldView<PF_Pixel>& pixels, int32_t threshold, const EdgeMap& map);
void SweepEdgeMap(const WorldView<PF_Pixel16>& pixels, int32_t threshold, const EdgeMap& map);
void SweepEdgeMap(const WorldView<PF_PixelFloat>& pixels, float threshold, const EdgeMap& map);

// The same for the cells of rows yBegin .. yEnd - 1 only (0 <= yBegin <= yEnd
// <= H), reading those rows and the row below each. Sweeping consecutive
// ranges that cover 0 .. H fills the map SweepEdgeMap fills, so a frame can
// be swept a band at a time right behind whatever writes its rows.
void SweepEdgeMapRows(const WorldView<PF_Pixel>& pixels, int32_t threshold, const EdgeMap& map, int32_t yBegin,
                      int32_t yEnd);
void SweepEdgeMapRows(const WorldView<PF_Pixel16>& pixels, int32_t threshold, const EdgeMap& map, int32_t yBegin,
                      int32_t yEnd);
void SweepEdgeMapRows(const WorldView<PF_PixelFloat>& pixels, float threshold, const EdgeMap& map, int32_t yBegin,
                      int32_t yEnd);

}  // namespace lunsen
