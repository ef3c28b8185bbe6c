// The edge-flag sweep with SSE2 vectors, four cells per step, for x86-64
// (where SSE2 is always present). It fills exactly the map of the one-test-
// at-a-time sweep, gated diagonal flags included.
#pragma once
#include <cstdint>

#include "engine/edge_map.h"
#include "engine/world_view.h"
#include "sdk/pf_world.h"

#if defined(__SSE2__) || defined(__x86_64__) || defined(_M_X64)
#define LUNSEN_SWEEP_SSE2 1
#endif

namespace lunsen {

#if defined(LUNSEN_SWEEP_SSE2)
void SweepEdgeMapSse2(const WorldView<PF_Pixel>& pixels, int32_t threshold, const EdgeMap& map);
void SweepEdgeMapSse2(const WorldView<PF_Pixel16>& pixels, int32_t threshold, const EdgeMap& map);
void SweepEdgeMapSse2(const WorldView<PF_PixelFloat>& pixels, float threshold, const EdgeMap& map);
// Rows yBegin .. yEnd - 1 only, as in SweepEdgeMapRows.
void SweepEdgeMapSse2(const WorldView<PF_Pixel>& pixels, int32_t threshold, const EdgeMap& map, int32_t yBegin,
                      int32_t yEnd);
void SweepEdgeMapSse2(const WorldView<PF_Pixel16>& pixels, int32_t threshold, const EdgeMap& map, int32_t yBegin,
                      int32_t yEnd);
void SweepEdgeMapSse2(const WorldView<PF_PixelFloat>& pixels, float threshold, const EdgeMap& map, int32_t yBegin,
                      int32_t yEnd);
#endif

}  // namespace lunsen
