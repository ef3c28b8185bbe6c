// The 8-bit edge-flag sweep with AVX2 vectors, eight cells per step, for
// x86-64 processors that have AVX2 (checked at run time: the plug-in must
// run on any x86-64 processor). It fills exactly the map of the SSE2 sweep.
#pragma once
#include <cstdint>

#include "engine/edge_map.h"
#include "engine/edge_sweep_sse2.h"
#include "engine/world_view.h"
#include "sdk/pf_world.h"

#if defined(LUNSEN_SWEEP_SSE2) && defined(__GNUC__)
#define LUNSEN_SWEEP_AVX2 1
#endif

namespace lunsen {

#if defined(LUNSEN_SWEEP_AVX2)
// Whether this processor (and the system, which must save its registers)
// runs AVX2 code.
bool CanSweepAvx2();

// Rows yBegin .. yEnd - 1, as SweepEdgeMapRows; only where CanSweepAvx2().
void SweepEdgeMapAvx2(const WorldView<PF_Pixel>& pixels, int32_t threshold, const EdgeMap& map, int32_t yBegin,
                      int32_t yEnd);
#endif

}  // namespace lunsen
