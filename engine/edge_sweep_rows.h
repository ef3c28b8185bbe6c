// The edge-flag sweep's one row loop, over the group kernel of an
// instruction set. A group kernel fills the cells of whole groups of four,
// `kCells` (a multiple of 4) cells at a time:
//
//   void operator()(const Pixel* a, const Pixel* b, const Pixel* next, uint8_t* cells) const
//
// fills cells 0 .. kCells - 1 of a row from pixels 0 .. kCells of that row
// (a) and the one below (b), storing only what it finds (the cells are
// zero); `next` is the row below b at the same column, for prefetching.
// A kernel that takes many cells at a time may also supply a narrower one,
// `Tail`, of `kTailCells` cells, for the groups it leaves at the end of a row.
// The groups left after that, the columns after the last group and the last
// row take the portable tests
// (engine/edge_sweep_cells.h). The per-set kernels are in
// edge_sweep.cpp (portable), edge_sweep_sse2.cpp and edge_sweep_avx2.cpp.
#pragma once
#include <cstdint>

#include "engine/edge_map.h"
#include "engine/edge_sweep.h"
#include "engine/edge_sweep_cells.h"
#include "engine/pixels_differ.h"
#include "engine/rgba_pixel.h"
#include "engine/simd.h"
#include "engine/world_view.h"
#include "sdk/pf_world.h"

namespace lunsen::sweep {

template <class Pixel>
struct DifferOf;
template <>
struct DifferOf<PF_Pixel> {
    using Type = Differ8;
};
template <>
struct DifferOf<PF_Pixel16> {
    using Type = Differ16;
};
template <>
struct DifferOf<PF_PixelFloat> {
    using Type = DifferFloat;
};
// The same tests for either layout.
template <>
struct DifferOf<RgbaPixel8> : DifferOf<PF_Pixel> {};
template <>
struct DifferOf<RgbaPixel16> : DifferOf<PF_Pixel16> {};
template <>
struct DifferOf<RgbaPixelFloat> : DifferOf<PF_PixelFloat> {};

// One group of four at a time, one test at a time.
template <class Pixel>
struct PortableGroups {
    static constexpr int32_t kCells = 4;
    typename DifferOf<Pixel>::Type differ;

    void operator()(const Pixel* a, const Pixel* b, const Pixel* /*next*/, uint8_t* cells) const {
        SweepGroup(a, b, differ, cells);
    }
};

// Rows yBegin .. yEnd - 1 of a picture at least one pixel wide, with
// 0 <= yBegin < yEnd <= H (the caller has clipped them).
template <class Groups, class Pixel>
inline void SweepRows(const Groups& groups, const WorldView<Pixel>& pixels, SweepThreshold<Pixel> threshold,
                      const EdgeMap& map, int32_t yBegin, int32_t yEnd) {
    static_assert(Groups::kCells % 4 == 0);
    const typename DifferOf<Pixel>::Type differ{threshold};
    const int32_t height = pixels.height;
    const int32_t groupEnd = GroupEnd(pixels.width);
    const int32_t last = pixels.width - 1;
    for (int32_t y = yBegin; y < yEnd && y + 1 < height; ++y) {
        const Pixel* a = pixels.Row(y);
        const Pixel* b = pixels.Row(y + 1);
        const Pixel* next = pixels.Row(y + 2 < height ? y + 2 : y + 1);
        uint8_t* cells = map.Row(y);
        int32_t x = 0;
        for (; x + Groups::kCells <= groupEnd; x += Groups::kCells) groups(a + x, b + x, next + x, cells + x);
        if constexpr (requires { Groups::kTailCells; }) {
            static_assert(Groups::kTailCells % 4 == 0 && Groups::kTailCells < Groups::kCells);
            for (; x + Groups::kTailCells <= groupEnd; x += Groups::kTailCells)
                groups.Tail(a + x, b + x, next + x, cells + x);
        }
        if constexpr (Groups::kCells > 4) {
            for (; x < groupEnd; x += 4) SweepGroup(a + x, b + x, differ, cells + x);
        }
        SweepRowTail(a, b, groupEnd, last, differ, cells);
    }
    if (yEnd == height) SweepLastRow(pixels.Row(height - 1), last, differ, map.Row(height - 1));
}

// The vector sweeps, for clipped rows as SweepRows takes them.
#if defined(LUNSEN_SIMD_SSE2)
template <class Pixel>
void SweepRowsSse2(const WorldView<Pixel>& pixels, SweepThreshold<Pixel> threshold, const EdgeMap& map, int32_t yBegin,
                   int32_t yEnd);
#endif
#if defined(LUNSEN_SIMD_AVX2)
// Whether this processor (and the system, which must save its registers)
// runs AVX2 code.
bool ProcessorRunsAvx2();
void SweepRowsAvx2(const WorldView<PF_Pixel>& pixels, int32_t threshold, const EdgeMap& map, int32_t yBegin,
                   int32_t yEnd);
void SweepRowsAvx2(const WorldView<RgbaPixel8>& pixels, int32_t threshold, const EdgeMap& map, int32_t yBegin,
                   int32_t yEnd);
#endif

}  // namespace lunsen::sweep
