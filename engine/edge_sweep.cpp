// The edge-flag sweep: the one clipping and the choice of instruction set;
// the portable kernel, which is the sweep on targets without SSE2 and the
// reference the vector sweeps are checked against. Every set runs the one
// row loop of engine/edge_sweep_rows.h.
#include "engine/edge_sweep.h"

#include <algorithm>
#include <cassert>
#include <type_traits>

#include "engine/edge_sweep_rows.h"
#include "engine/inlining.h"
#include "engine/simd.h"

namespace lunsen {
namespace {

SweepIsa WidestSweepIsa() {
#if defined(LUNSEN_SIMD_AVX2)
    if (sweep::ProcessorRunsAvx2()) return SweepIsa::Avx2;
#endif
#if defined(LUNSEN_SIMD_SSE2)
    return SweepIsa::Sse2;
#else
    return SweepIsa::Portable;
#endif
}

template <class Pixel>
LUNSEN_FLATTEN void SweepRowsPortable(const WorldView<Pixel>& pixels, SweepThreshold<Pixel> threshold,
                                      const EdgeMap& map, int32_t yBegin, int32_t yEnd) {
    const sweep::PortableGroups<Pixel> groups{{threshold}};
    sweep::SweepRows(groups, pixels, threshold, map, yBegin, yEnd);
}

}  // namespace

SweepIsa ProcessSweepIsa() {
    static const SweepIsa isa = WidestSweepIsa();
    return isa;
}

template <class Pixel>
void SweepEdgeMapRows(const WorldView<Pixel>& pixels, SweepThreshold<Pixel> threshold, const EdgeMap& map,
                      int32_t yBegin, int32_t yEnd, SweepIsa isa) {
    assert(map.width == pixels.width && map.height == pixels.height);
    yBegin = std::max(yBegin, 0);
    yEnd = std::min(yEnd, pixels.height);
    if (pixels.width <= 0 || yBegin >= yEnd) return;
    isa = std::min(isa, ProcessSweepIsa());  // never a set this processor lacks
#if defined(LUNSEN_SIMD_AVX2)
    if constexpr (std::is_same_v<Pixel, PF_Pixel> || std::is_same_v<Pixel, RgbaPixel8>) {
        if (isa == SweepIsa::Avx2) return sweep::SweepRowsAvx2(pixels, threshold, map, yBegin, yEnd);
    }
#endif
#if defined(LUNSEN_SIMD_SSE2)
    if (isa != SweepIsa::Portable) return sweep::SweepRowsSse2(pixels, threshold, map, yBegin, yEnd);
#endif
    SweepRowsPortable(pixels, threshold, map, yBegin, yEnd);
}

template void SweepEdgeMapRows(const WorldView<PF_Pixel>&, int32_t, const EdgeMap&, int32_t, int32_t, SweepIsa);
template void SweepEdgeMapRows(const WorldView<PF_Pixel16>&, int32_t, const EdgeMap&, int32_t, int32_t, SweepIsa);
template void SweepEdgeMapRows(const WorldView<PF_PixelFloat>&, float, const EdgeMap&, int32_t, int32_t, SweepIsa);
template void SweepEdgeMapRows(const WorldView<RgbaPixel8>&, int32_t, const EdgeMap&, int32_t, int32_t, SweepIsa);
template void SweepEdgeMapRows(const WorldView<RgbaPixel16>&, int32_t, const EdgeMap&, int32_t, int32_t, SweepIsa);
template void SweepEdgeMapRows(const WorldView<RgbaPixelFloat>&, float, const EdgeMap&, int32_t, int32_t, SweepIsa);

}  // namespace lunsen
