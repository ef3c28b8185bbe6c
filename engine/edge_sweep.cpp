// The edge-flag sweep: reads the output world, writes the flags of rows
// 0 .. H-1 and columns 0 .. W-1 of a zeroed map. On x86-64 the SSE2 sweep
// runs (8-bit: the AVX2 sweep, where the processor has AVX2); the
// one-test-at-a-time sweep here is the path elsewhere and the reference the
// others are checked against. One template serves all three depths;
// the difference test is an inline functor, so it is expanded in place.
#include "engine/edge_sweep.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "engine/edge_sweep_cells.h"
#include "engine/edge_sweep_reference.h"
#include "engine/edge_sweep_avx2.h"
#include "engine/edge_sweep_sse2.h"
#include "engine/pixels_differ.h"

namespace lunsen {
namespace {

using sweep::GroupWord;
using sweep::StoreGroup;
using sweep::Uniform;

template <class Pixel, class Differ>
void Sweep(const WorldView<Pixel>& pixels, const Differ& differ, const EdgeMap& map, int32_t yBegin, int32_t yEnd) {
    const int32_t width = pixels.width;
    const int32_t height = pixels.height;
    assert(map.width == width && map.height == height);
    yBegin = std::max(yBegin, 0);
    yEnd = std::min(yEnd, height);
    if (width <= 0 || yBegin >= yEnd) return;

    const int32_t groupEnd = sweep::GroupEnd(width);
    const int32_t last = width - 1;

    for (int32_t y = yBegin; y < yEnd && y + 1 < height; ++y) {
        const Pixel* a = pixels.Row(y);
        const Pixel* b = pixels.Row(y + 1);
        uint8_t* cells = map.Row(y);
        for (int32_t x = 0; x < groupEnd; x += 4) {
            if (Uniform(a + x, b + x)) continue;
            // The cells are already zero: store only what was found.
            if (const uint32_t word = GroupWord(a + x, b + x, differ)) StoreGroup(cells + x, word);
        }
        sweep::SweepRowTail(a, b, groupEnd, last, differ, cells);
    }
    if (yEnd == height) sweep::SweepLastRow(pixels.Row(height - 1), last, differ, map.Row(height - 1));
}

}  // namespace

void SweepEdgeMapReference(const WorldView<PF_Pixel>& pixels, int32_t threshold, const EdgeMap& map) {
    Sweep(pixels, Differ8{threshold}, map, 0, pixels.height);
}
void SweepEdgeMapReference(const WorldView<PF_Pixel16>& pixels, int32_t threshold, const EdgeMap& map) {
    Sweep(pixels, Differ16{threshold}, map, 0, pixels.height);
}
void SweepEdgeMapReference(const WorldView<PF_PixelFloat>& pixels, float threshold, const EdgeMap& map) {
    Sweep(pixels, DifferFloat{threshold}, map, 0, pixels.height);
}

namespace {

// The vector sweep where there is one, else the reference.
template <class Differ, class Pixel, class Threshold>
void SweepRows(const WorldView<Pixel>& pixels, Threshold threshold, const EdgeMap& map, int32_t yBegin,
               int32_t yEnd) {
#if defined(LUNSEN_SWEEP_SSE2)
    SweepEdgeMapSse2(pixels, threshold, map, yBegin, yEnd);
#else
    Sweep(pixels, Differ{threshold}, map, yBegin, yEnd);
#endif
}

}  // namespace

void SweepEdgeMapRows(const WorldView<PF_Pixel>& pixels, int32_t threshold, const EdgeMap& map, int32_t yBegin,
                      int32_t yEnd) {
#if defined(LUNSEN_SWEEP_AVX2)
    if (CanSweepAvx2()) return SweepEdgeMapAvx2(pixels, threshold, map, yBegin, yEnd);
#endif
    SweepRows<Differ8>(pixels, threshold, map, yBegin, yEnd);
}
void SweepEdgeMapRows(const WorldView<PF_Pixel16>& pixels, int32_t threshold, const EdgeMap& map, int32_t yBegin,
                      int32_t yEnd) {
    SweepRows<Differ16>(pixels, threshold, map, yBegin, yEnd);
}
void SweepEdgeMapRows(const WorldView<PF_PixelFloat>& pixels, float threshold, const EdgeMap& map, int32_t yBegin,
                      int32_t yEnd) {
    SweepRows<DifferFloat>(pixels, threshold, map, yBegin, yEnd);
}

void SweepEdgeMap(const WorldView<PF_Pixel>& pixels, int32_t threshold, const EdgeMap& map) {
    SweepEdgeMapRows(pixels, threshold, map, 0, pixels.height);
}
void SweepEdgeMap(const WorldView<PF_Pixel16>& pixels, int32_t threshold, const EdgeMap& map) {
    SweepEdgeMapRows(pixels, threshold, map, 0, pixels.height);
}
void SweepEdgeMap(const WorldView<PF_PixelFloat>& pixels, float threshold, const EdgeMap& map) {
    SweepEdgeMapRows(pixels, threshold, map, 0, pixels.height);
}

}  // namespace lunsen
