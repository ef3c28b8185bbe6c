// The edge-flag sweep one difference test at a time, exactly as the group
// rules read. It is the sweep on targets without SSE2, and the reference the
// vector sweep is checked against; both fill identical maps.
#pragma once
#include <cstdint>

#include "engine/edge_map.h"
#include "engine/world_view.h"
#include "sdk/pf_world.h"

namespace lunsen {

void SweepEdgeMapReference(const WorldView<PF_Pixel>& pixels, int32_t threshold, const EdgeMap& map);
void SweepEdgeMapReference(const WorldView<PF_Pixel16>& pixels, int32_t threshold, const EdgeMap& map);
void SweepEdgeMapReference(const WorldView<PF_PixelFloat>& pixels, float threshold, const EdgeMap& map);

}  // namespace lunsen
