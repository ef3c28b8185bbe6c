// Reading the edge map's flags, in two spellings:
//
//   Has(map, c, r, flag)         cell (c, r), a position found at run time
//                                (a walk along a boundary);
//   At<DX, DY>(f, x, y, flag)    cell (x + DX, y + DY), an offset fixed in the
//                                code, from the cell (x, y) a pass runs at.
//
// At takes a reader: the map itself, or anything with a member At of the
// same form (a frame of the pixel passes, whose offsets come from a block of
// cells read once, engine/cell_frame.h; the three map words of the quiet-cell
// test, engine/quiet_cells.h). Has reads the byte directly, for rows -1 .. H
// and, in row H, columns up to W: all inside the map's storage, whose guard
// rows and columns are zero. HasFar also takes rows -3 and -2, before the
// storage, and reads them as clear.
#pragma once
#include <cstdint>

#include "engine/edge_map.h"

namespace lunsen {

inline bool Has(const EdgeMap& map, int32_t c, int32_t r, uint8_t flag) { return (map.Near(c, r) & flag) != 0; }
inline bool HasFar(const EdgeMap& map, int32_t c, int32_t r, uint8_t flag) { return (map.Cell(c, r) & flag) != 0; }

// Only the corner patterns name rows two and three above the cell.
template <int DX, int DY>
bool At(const EdgeMap& map, int32_t x, int32_t y, uint8_t flag) {
    if constexpr (DY < -1) {
        return HasFar(map, x + DX, y + DY, flag);
    } else {
        return Has(map, x + DX, y + DY, flag);
    }
}

template <int DX, int DY, class Reader>
bool At(const Reader& reader, int32_t x, int32_t y, uint8_t flag) {
    return reader.template At<DX, DY>(x, y, flag);
}

}  // namespace lunsen
