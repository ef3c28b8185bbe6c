// The edge-flag sweep: reads the output world, writes the flags of rows
// 0 .. H-1 and columns 0 .. W-1 of a zeroed map. One template serves all three
// depths; the difference test is an inline functor, so it is expanded in place.
#include "engine/edge_sweep.h"

#include <bit>
#include <cassert>
#include <cstring>

#include "engine/pixels_differ.h"

namespace lunsen {
namespace {

// Flag `bit` of cell x + k inside a group word: cell x + k is byte k.
constexpr uint32_t At(bool set, uint32_t bit, int k) {
    return static_cast<uint32_t>(set) * (bit << (8 * k));
}

void StoreGroup(uint8_t* cells, uint32_t word) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(cells, &word, sizeof word);
    } else {
        for (int k = 0; k < 4; ++k) cells[k] = static_cast<uint8_t>(word >> (8 * k));
    }
}

// Cells x .. x+3 from pixels x .. x+4 of rows y (a) and y+1 (b).
//   a: x   x+1 x+2 x+3 x+4
//   b: x   x+1 x+2 x+3 x+4
// The diagonal tests of the first three cells run only once something has
// been found in the group, at the listed points; the fourth cell's always
// run. In flat areas this saves two tests per pixel, and it is part of what
// the map holds: a cell whose only difference is diagonal stays clear unless
// an earlier test of its group found something, or it is the fourth.
template <class Pixel, class Differ>
inline uint32_t GroupWord(const Pixel* a, const Pixel* b, const Differ& differ) {
    uint32_t w = At(differ(a[0], a[1]), EdgeRight, 0) | At(differ(a[1], a[2]), EdgeRight, 1) |
                 At(differ(a[0], b[0]), EdgeDown, 0) | At(differ(a[1], b[1]), EdgeDown, 1);
    if (w != 0) {
        w |= At(differ(a[0], b[1]), EdgeDiagDown, 0);
        w |= At(differ(a[1], b[0]), EdgeDiagUp, 0);
    }
    w |= At(differ(a[2], a[3]), EdgeRight, 2) | At(differ(a[2], b[2]), EdgeDown, 2);
    if (w != 0) {
        w |= At(differ(a[2], b[1]), EdgeDiagUp, 1);
        w |= At(differ(a[1], b[2]), EdgeDiagDown, 1);
    }
    w |= At(differ(a[3], a[4]), EdgeRight, 3) | At(differ(a[3], b[3]), EdgeDown, 3);
    if (w != 0) {
        w |= At(differ(a[2], b[3]), EdgeDiagDown, 2);
        w |= At(differ(a[3], b[2]), EdgeDiagUp, 2);
    }
    w |= At(differ(a[4], b[3]), EdgeDiagUp, 3);
    w |= At(differ(a[3], b[4]), EdgeDiagDown, 3);
    return w;
}

// All four flags of cell x, without any gate (columns after the last group).
template <class Pixel, class Differ>
inline uint8_t CellFlags(const Pixel* a, const Pixel* b, const Differ& differ) {
    return static_cast<uint8_t>(At(differ(a[0], a[1]), EdgeRight, 0) |
                                At(differ(a[0], b[0]), EdgeDown, 0) |
                                At(differ(a[0], b[1]), EdgeDiagDown, 0) |
                                At(differ(a[1], b[0]), EdgeDiagUp, 0));
}

// Whether the ten pixels a group reads are all the same bytes. Equal pixels
// never differ, so such a group finds nothing, whatever the depth or
// threshold; most groups of a typical frame end here.
//   a[0] == a[1] == ... == a[4]   (each equals the next)
//   b[0..4] == a[0..4]
template <class Pixel>
inline bool Uniform(const Pixel* a, const Pixel* b) {
    return std::memcmp(a, a + 1, 4 * sizeof(Pixel)) == 0 && std::memcmp(a, b, 5 * sizeof(Pixel)) == 0;
}

template <class Pixel, class Differ>
void Sweep(const WorldView<Pixel>& pixels, const Differ& differ, const EdgeMap& map) {
    const int32_t width = pixels.width;
    const int32_t height = pixels.height;
    assert(map.width == width && map.height == height);
    if (width <= 0 || height <= 0) return;

    // Groups end before column (W - 1) rounded down to a multiple of 4, so a
    // group's reads up to column x + 4 stay inside the row.
    const int32_t groupEnd = (width - 1) & ~3;
    const int32_t last = width - 1;

    for (int32_t y = 0; y + 1 < height; ++y) {
        const Pixel* a = pixels.Row(y);
        const Pixel* b = pixels.Row(y + 1);
        uint8_t* cells = map.Row(y);
        for (int32_t x = 0; x < groupEnd; x += 4) {
            if (Uniform(a + x, b + x)) continue;
            // The cells are already zero: store only what was found.
            if (const uint32_t word = GroupWord(a + x, b + x, differ)) StoreGroup(cells + x, word);
        }
        for (int32_t x = groupEnd; x < last; ++x) cells[x] = CellFlags(a + x, b + x, differ);
        // Last column: nothing to the right, so only the boundary below.
        if (differ(a[last], b[last])) cells[last] = EdgeDown;
    }

    // Last row: nothing below, so only the boundaries to the right.
    const Pixel* a = pixels.Row(height - 1);
    uint8_t* cells = map.Row(height - 1);
    for (int32_t x = 0; x < last; ++x) {
        if (differ(a[x], a[x + 1])) cells[x] = EdgeRight;
    }
}

}  // namespace

void SweepEdgeMap(const WorldView<PF_Pixel>& pixels, int32_t threshold, const EdgeMap& map) {
    Sweep(pixels, Differ8{threshold}, map);
}

void SweepEdgeMap(const WorldView<PF_Pixel16>& pixels, int32_t threshold, const EdgeMap& map) {
    Sweep(pixels, Differ16{threshold}, map);
}

void SweepEdgeMap(const WorldView<PF_PixelFloat>& pixels, float threshold, const EdgeMap& map) {
    Sweep(pixels, DifferFloat{threshold}, map);
}

}  // namespace lunsen
