// Cells on a straight stretch of boundary, where no pass of the pixel
// pipeline would change a pixel. Most flagged cells of a cel frame lie on
// such stretches; one test of three map words lets the pipeline skip them.
//
// Every pass at a cell first needs some flag near it before it blends:
//
//   EdgeDown alone     the up and down runs, the horizontal staircases, the
//                      corner restores, the enclosed average, the step
//                      corner and both edge ends each need EdgeRight on one
//                      of the cells marked R (the cell itself has none):
//                              . R R          row y - 1
//                              R R x          row y
//                              R R R          row y + 1
//
//   EdgeRight alone    the left and right runs, the vertical staircases, the
//                      corner restores, the enclosed average, the step
//                      corner and the upper edge end each need EdgeDown on
//                      one of the cells marked D (the cell itself has none,
//                      so the lower edge end and the third step corner never
//                      blend); TipBlend then runs unless a diagonal boundary
//                      crosses the step, which it is required to do here:
//                              . . D          row y - 2
//                              D D D          row y - 1
//                              D x D          row y
//                              . D D          row y + 1
//
// Cells with both step flags always run the pipeline.
#pragma once
#include <cstdint>
#include <cstring>

#include "engine/edge_map.h"

namespace lunsen {

// Cells x - 2 .. x + 1 of row r as one little-endian word (byte k is column
// x - 2 + k). Rows -1 and H are zero guard rows, and the columns lie inside
// the row's stride, so the read stays inside the map's storage.
inline uint32_t MapWord(const EdgeMap& map, int32_t x, int32_t r) {
    uint32_t w;
    std::memcpy(&w, map.origin + static_cast<intptr_t>(r) * map.stride + (x - 2), sizeof w);
    return w;
}

// True when the pipeline at (x, y), a cell inside the image, blends nothing.
inline bool IsQuietCell(const EdgeMap& map, int32_t x, int32_t y, uint8_t flags) {
    constexpr uint32_t R = EdgeRight, D = EdgeDown;
    const uint8_t steps = flags & (EdgeRight | EdgeDown);
    if (steps == EdgeDown) {
        const uint32_t above = MapWord(map, x, y - 1) & (R << 8 | R << 16);
        const uint32_t level = MapWord(map, x, y) & (R | R << 8 | R << 16);
        const uint32_t below = MapWord(map, x, y + 1) & (R | R << 8 | R << 16);
        return (above | level | below) == 0;
    }
    if (steps == EdgeRight) {
        const uint32_t up = MapWord(map, x, y - 1);
        const uint32_t level = MapWord(map, x, y);
        const uint32_t near = (up & (D << 8 | D << 16 | D << 24)) | (level & (D << 8 | D << 24)) |
                              (MapWord(map, x, y + 1) & (D << 16 | D << 24));
        // Rising and falling diagonal flags at (x, y) or (x, y - 1).
        constexpr uint32_t kCross = static_cast<uint32_t>(EdgeDiagUp | EdgeDiagDown) << 16;
        return near == 0 && ((up | level) & kCross) == kCross && (map.Cell(x + 1, y - 2) & EdgeDown) == 0;
    }
    return false;
}

}  // namespace lunsen
