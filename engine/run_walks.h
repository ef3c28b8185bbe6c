// The run measures, as inline functions the pixel pipeline expands in place:
// how far a boundary leaves a one-pixel step, read from the edge-flag map
// alone.
// Every walk follows flags, and the map's guard cells carry none, so each
// walk ends on a guard cell at the latest: column -1 or row -1 going left or
// up, column W or row H going right or down. Walks going down make each row
// final before they read it (Reach). Calls inside are
// qualified, so plain names of the same measures (the tests have some) are
// never picked instead.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/edge_map.h"
#include "engine/final_rows.h"
#include "engine/flag_reads.h"
#include "engine/run_measures.h"

namespace lunsen::walks {

// The walks below take a reader: the map itself, or a frame of the pixel
// pipeline (engine/frame.h), whose tests at offsets fixed in the code, At,
// come from its block of cells around (x, y) in the pixel passes
// (engine/cell_frame.h). Offsets found at run time read the reader's map.
//
// A bare map is final throughout (swept whole); a frame's map is final down
// to its frontier, which a walk going down advances row by row.
inline const EdgeMap& MapOf(const EdgeMap& m) { return m; }
template <class F>
const EdgeMap& MapOf(const F& f) {
    return f.map;
}
inline void Reach(const EdgeMap&, int32_t) {}
template <class F>
void Reach(const F& f, int32_t row) {
    f.rows->Reach(row);
}

// The reader for a walk from the far end of a run, a cell other than the one
// a frame's block is at: the frame's map and its frontier, no block.
struct FarReader {
    const EdgeMap& map;
    FinalRows* rows;

    template <int DX, int DY>
    bool At(int32_t x, int32_t y, uint8_t flag) const {
        return lunsen::At<DX, DY>(map, x, y, flag);
    }
};
inline const EdgeMap& FarOf(const EdgeMap& m) { return m; }
template <class F>
FarReader FarOf(const F& f) {
    return FarReader{f.map, f.rows};
}
inline const EdgeMap& MapOf(const FarReader& m) { return m.map; }

// A horizontal boundary goes on above pixel (c, r): the cell above has a
// boundary below it and none on its right.
inline bool TopSideGoesOn(const EdgeMap& m, int32_t c, int32_t r) {
    return Has(m, c, r - 1, EdgeDown) && !Has(m, c, r - 1, EdgeRight);
}

// A vertical boundary goes on left of pixel (c, r): the left neighbour has a
// boundary on its right and none below it.
inline bool LeftSideGoesOn(const EdgeMap& m, int32_t c, int32_t r) {
    return Has(m, c - 1, r, EdgeRight) && !Has(m, c - 1, r, EdgeDown);
}

// Whether a run measure can count anything: each of its walks, step or
// thin, starts on the boundary beside the step, part A on one side of it
// and part B on the other (the thin line needs both); without the first
// cell of either, RunLeft and ThinRunLeft give 0, and likewise for the other
// three directions. At an EdgeRight cell, part A's first cell is the top
// side of column x - 1 with no diagonal block above the step, part B's the
// bottom side with none under it; a step straight on at (x - 1, y) closes
// both. The run passes test this before measuring (most cells of a straight
// boundary fail it), and the quiet-cell test derives its run masks from it.
template <class M>
bool LeftRunCanStart(const M& m, int32_t x, int32_t y) {
    return ((At<-1, -1>(m, x, y, EdgeDown) && !At<-1, -1>(m, x, y, EdgeRight) && !At<0, -1>(m, x, y, EdgeDiagDown)) ||
            (At<-1, 0>(m, x, y, EdgeDown) && !At<-1, 1>(m, x, y, EdgeRight) && !At<0, 0>(m, x, y, EdgeDiagUp))) &&
           !At<-1, 0>(m, x, y, EdgeRight);
}
template <class M>
bool RightRunCanStart(const M& m, int32_t x, int32_t y) {
    return ((At<1, -1>(m, x, y, EdgeDown) && !At<1, -1>(m, x, y, EdgeRight) && !At<0, -1>(m, x, y, EdgeDiagUp)) ||
            (At<1, 0>(m, x, y, EdgeDown) && !At<1, 1>(m, x, y, EdgeRight) && !At<0, 0>(m, x, y, EdgeDiagDown))) &&
           !At<1, 0>(m, x, y, EdgeRight);
}
// At an EdgeDown cell: the left side of row y - 1 (part A) or its right
// side (part B), for the run up; rows y + 1 for the run down.
template <class M>
bool UpRunCanStart(const M& m, int32_t x, int32_t y) {
    return ((At<-1, -1>(m, x, y, EdgeRight) && !At<-1, -1>(m, x, y, EdgeDown) && !At<-1, 0>(m, x, y, EdgeDiagDown)) ||
            (At<0, -1>(m, x, y, EdgeRight) && !At<1, -1>(m, x, y, EdgeDown) && !At<0, 0>(m, x, y, EdgeDiagUp))) &&
           !At<0, -1>(m, x, y, EdgeDown);
}
template <class M>
bool DownRunCanStart(const M& m, int32_t x, int32_t y) {
    return ((At<-1, 1>(m, x, y, EdgeRight) && !At<-1, 1>(m, x, y, EdgeDown) && !At<-1, 0>(m, x, y, EdgeDiagUp)) ||
            (At<0, 1>(m, x, y, EdgeRight) && !At<1, 1>(m, x, y, EdgeDown) && !At<0, 0>(m, x, y, EdgeDiagDown))) &&
           !At<0, 1>(m, x, y, EdgeDown);
}

// The step is the vertical boundary right of (x, y). Part A walks the top side
// of row y leftward from column x - 1, part B the bottom side:
//     . . . . .          row y - 1
//   | A A A A x |        row y; the step is the right bar
//     B B B B            the boundary under row y
// A run longer than 2 counts only if the boundary carries on at the other
// level beyond the step (a Z-shaped stair).
template <class M>
int32_t RunLeft(int32_t x, int32_t y, const M& m) {
    const EdgeMap& map = MapOf(m);
    int32_t i = 0;
    if (!At<0, -1>(m, x, y, EdgeDiagDown)) {
        bool closed = false;
        if (At<-1, 0>(m, x, y, EdgeRight)) {
            closed = true;
        } else {
            for (int32_t c = x - 1;;) {
                if (!TopSideGoesOn(map, c, y)) break;  // crossing edge or end of boundary
                ++i;
                --c;
                if (Has(map, c, y, EdgeRight)) {  // closed by a step at the far end
                    closed = true;
                    break;
                }
            }
        }
        if (i > 2 && !At<1, 0>(m, x, y, EdgeDown)) {
            i = 0;  // no Z: the boundary does not go on below, beyond the step
        } else if (closed && i > 0) {
            return i;
        }
    }
    if (At<0, 0>(m, x, y, EdgeDiagUp)) return i;  // diagonal block under the step
    int32_t j = 0;
    if (!At<-1, 0>(m, x, y, EdgeRight)) {
        for (int32_t c = x - 1;;) {
            if (Has(map, c, y + 1, EdgeRight) || !Has(map, c, y, EdgeDown)) break;  // crossing edge or end
            ++j;
            --c;
            if (Has(map, c, y, EdgeRight)) break;  // far end
        }
    }
    if (j > 2 && !At<1, -1>(m, x, y, EdgeDown)) j = 0;
    return std::max(i, j);
}

// The same walk to the right, from column x + 1. Not a mirror of RunLeft: the
// walks start next to the step and test the closing bar at the column reached.
template <class M>
int32_t RunRight(int32_t x, int32_t y, const M& m) {
    const EdgeMap& map = MapOf(m);
    int32_t i = 0;
    if (!At<0, -1>(m, x, y, EdgeDiagUp)) {
        bool closed = false;
        if (At<1, 0>(m, x, y, EdgeRight)) {
            closed = true;
        } else {
            for (int32_t c = x + 1;;) {
                if (!TopSideGoesOn(map, c, y)) break;  // crossing edge or end of boundary
                ++i;
                ++c;
                if (Has(map, c, y, EdgeRight)) {  // closed at the far end
                    closed = true;
                    break;
                }
            }
        }
        if (i > 2 && !At<0, 0>(m, x, y, EdgeDown)) {
            i = 0;  // no Z
        } else if (closed && i > 0) {
            return i;
        }
    }
    if (At<0, 0>(m, x, y, EdgeDiagDown)) return i;  // diagonal block under the step
    int32_t j = 0;
    if (!At<1, 0>(m, x, y, EdgeRight)) {
        for (int32_t c = x + 1;;) {
            if (Has(map, c, y + 1, EdgeRight) || !Has(map, c, y, EdgeDown)) break;  // crossing edge or end
            ++j;
            ++c;
            if (Has(map, c, y, EdgeRight)) break;  // far end
        }
    }
    if (j > 2 && !At<0, -1>(m, x, y, EdgeDown)) j = 0;
    return std::max(i, j);
}

// The step is the horizontal boundary under (x, y). Part A walks the left side
// of column x upward from row y - 1, part B its right side.
template <class M>
int32_t RunUp(int32_t x, int32_t y, const M& m) {
    const EdgeMap& map = MapOf(m);
    int32_t i = 0;
    if (!At<-1, 0>(m, x, y, EdgeDiagDown)) {
        bool closed = false;
        if (At<0, -1>(m, x, y, EdgeDown)) {
            closed = true;
        } else {
            for (int32_t r = y - 1;;) {
                if (!LeftSideGoesOn(map, x, r)) break;  // crossing edge or end of boundary
                ++i;
                --r;
                if (Has(map, x, r, EdgeDown)) {  // closed at the far end
                    closed = true;
                    break;
                }
            }
        }
        if (i > 2 && !At<0, 1>(m, x, y, EdgeRight)) {
            i = 0;  // no Z
        } else if (closed && i > 0) {
            return i;
        }
    }
    if (At<0, 0>(m, x, y, EdgeDiagUp)) return i;  // diagonal block beside the step
    int32_t j = 0;
    if (!At<0, -1>(m, x, y, EdgeDown)) {
        for (int32_t r = y - 1;;) {
            if (Has(map, x + 1, r, EdgeDown) || !Has(map, x, r, EdgeRight)) break;  // crossing edge or end
            ++j;
            --r;
            if (Has(map, x, r, EdgeDown)) break;  // far end
        }
    }
    if (j > 2 && !At<-1, 1>(m, x, y, EdgeRight)) j = 0;
    return std::max(i, j);
}

// The same walk downward, from row y + 1.
template <class M>
int32_t RunDown(int32_t x, int32_t y, const M& m) {
    const EdgeMap& map = MapOf(m);
    int32_t i = 0;
    if (!At<-1, 0>(m, x, y, EdgeDiagUp)) {
        bool closed = false;
        if (At<0, 1>(m, x, y, EdgeDown)) {
            closed = true;
        } else {
            for (int32_t r = y + 1;;) {
                walks::Reach(m, r + 1);
                if (!LeftSideGoesOn(map, x, r)) break;  // crossing edge or end of boundary
                ++i;
                ++r;
                if (Has(map, x, r, EdgeDown)) {  // closed at the far end
                    closed = true;
                    break;
                }
            }
        }
        if (i > 2 && !At<0, 0>(m, x, y, EdgeRight)) {
            i = 0;  // no Z
        } else if (closed && i > 0) {
            return i;
        }
    }
    if (At<0, 0>(m, x, y, EdgeDiagDown)) return i;  // diagonal block beside the step
    int32_t j = 0;
    if (!At<0, 1>(m, x, y, EdgeDown)) {
        for (int32_t r = y + 1;;) {
            walks::Reach(m, r + 1);
            if (Has(map, x + 1, r, EdgeDown) || !Has(map, x, r, EdgeRight)) break;  // crossing edge or end
            ++j;
            ++r;
            if (Has(map, x, r, EdgeDown)) break;  // far end
        }
    }
    if (j > 2 && !At<-1, 0>(m, x, y, EdgeRight)) j = 0;
    return std::max(i, j);
}

// Beyond 5 pixels a thin line counts half: 6 -> 5, 7 and 8 -> 6, 9 -> 7.
inline int32_t CompressRun(int32_t n) { return n < 6 ? n : 5 + ((n - 5) >> 1); }

// A line one pixel thick in row y, ending at column x, open ground right of
// the step. Each counted column has a boundary above and below it.
//     . . . . . .
//     # # # # x .     the line; the step is right of x
//     . . . . . .
template <class M>
int32_t ThinRunLeft(int32_t x, int32_t y, const M& m) {
    const EdgeMap& map = MapOf(m);
    if (At<0, -1>(m, x, y, EdgeDiagDown) || At<1, -1>(m, x, y, EdgeDown) || At<1, 0>(m, x, y, EdgeRight) ||
        At<0, 0>(m, x, y, EdgeDiagUp) || At<1, 0>(m, x, y, EdgeDown) || At<-1, 0>(m, x, y, EdgeRight)) {
        return 0;
    }
    int32_t n = 0;
    for (int32_t c = x - 1;;) {
        if (!TopSideGoesOn(map, c, y)) break;                                   // no boundary above
        if (Has(map, c, y + 1, EdgeRight) || !Has(map, c, y, EdgeDown)) break;  // none below, or crossed
        ++n;
        --c;
        if (Has(map, c, y, EdgeRight)) break;  // the line's far end
    }
    return walks::CompressRun(n);
}

template <class M>
int32_t ThinRunRight(int32_t x, int32_t y, const M& m) {
    const EdgeMap& map = MapOf(m);
    if (At<0, -1>(m, x, y, EdgeDown) || At<0, -1>(m, x, y, EdgeDiagUp) || At<-1, 0>(m, x, y, EdgeRight) ||
        At<0, 0>(m, x, y, EdgeDown) || At<0, 0>(m, x, y, EdgeDiagDown) || At<1, 0>(m, x, y, EdgeRight)) {
        return 0;
    }
    int32_t n = 0;
    for (int32_t c = x + 1;;) {
        if (!TopSideGoesOn(map, c, y)) break;
        if (Has(map, c, y + 1, EdgeRight) || !Has(map, c, y, EdgeDown)) break;
        ++n;
        ++c;
        if (Has(map, c, y, EdgeRight)) break;
    }
    return walks::CompressRun(n);
}

// A line one pixel thick in column x, ending at row y; boundaries left and
// right of every counted row.
template <class M>
int32_t ThinRunUp(int32_t x, int32_t y, const M& m) {
    const EdgeMap& map = MapOf(m);
    if (At<-1, 0>(m, x, y, EdgeDiagDown) || At<0, 0>(m, x, y, EdgeDiagUp) || At<-1, 1>(m, x, y, EdgeRight) ||
        At<0, 1>(m, x, y, EdgeRight) || At<0, 1>(m, x, y, EdgeDown) || At<0, -1>(m, x, y, EdgeDown)) {
        return 0;
    }
    int32_t n = 0;
    for (int32_t r = y - 1;;) {
        if (!LeftSideGoesOn(map, x, r)) break;                                  // no boundary on the left
        if (Has(map, x + 1, r, EdgeDown) || !Has(map, x, r, EdgeRight)) break;  // none on the right, or crossed
        ++n;
        --r;
        if (Has(map, x, r, EdgeDown)) break;  // the line's far end
    }
    return walks::CompressRun(n);
}

template <class M>
int32_t ThinRunDown(int32_t x, int32_t y, const M& m) {
    const EdgeMap& map = MapOf(m);
    if (At<0, -1>(m, x, y, EdgeDown) || At<-1, 0>(m, x, y, EdgeRight) || At<0, 0>(m, x, y, EdgeRight) ||
        At<-1, 0>(m, x, y, EdgeDiagUp) || At<0, 0>(m, x, y, EdgeDiagDown) || At<0, 1>(m, x, y, EdgeDown)) {
        return 0;
    }
    int32_t n = 0;
    for (int32_t r = y + 1;;) {
        walks::Reach(m, r + 1);
        if (!LeftSideGoesOn(map, x, r)) break;
        if (Has(map, x + 1, r, EdgeDown) || !Has(map, x, r, EdgeRight)) break;
        ++n;
        ++r;
        if (Has(map, x, r, EdgeDown)) break;
    }
    return walks::CompressRun(n);
}

// Cells c .. c + 3 of row r (a row inside the image) as one little-endian
// word, byte k column c + k; c lies in -2 .. W - 1, so the bytes stay inside
// the map's storage (past a row's end they are the next row's guard cells).
inline uint32_t CellWord(const EdgeMap& map, int32_t c, int32_t r) {
    map.CheckFinal(r);
    uint32_t w;
    std::memcpy(&w, map.origin + static_cast<intptr_t>(r) * map.stride + c, sizeof w);
    return w;
}

// IsIsolatedBlock's tests on the words of rows by - 1, by and by + 1 (row
// 0, 1, 2 here), taken at column bx - 1: the flags tested, and those of them
// that must be set.
constexpr uint32_t IslandBits(int32_t dx, uint32_t flags) { return flags << (8 * (dx + 1)); }
constexpr uint32_t kIslandBars = IslandBits(-1, EdgeRight) | IslandBits(1, EdgeRight);  // R left and right
constexpr uint32_t kIslandFloors = IslandBits(0, EdgeDown) | IslandBits(1, EdgeDown);   // D under both columns
constexpr uint32_t IslandSet(int32_t row) {
    return row == 0 ? kIslandFloors : row == 1 ? kIslandBars : kIslandBars | kIslandFloors;
}
// Row 1 also has the floors clear, rows 1 and 2 no R between the columns.
constexpr uint32_t IslandMask(int32_t row) {
    return row == 0 ? kIslandFloors : kIslandBars | kIslandFloors | IslandBits(0, EdgeRight);
}

// A 2 x 2 island next to the step: a uniform block whose border differs from
// all eight outer neighbours.
inline bool IsIsolatedBlock(int32_t kind, int32_t x, int32_t y, int32_t width, int32_t height, const EdgeMap& map) {
    // Rows outside the image, -2 among them, read as clear (HasFar). First
    // the block's top-left corner (bx, by), from the step's own flags.
    bool a = false;
    bool b = false;
    int32_t bx = 0;
    int32_t by = 0;
    switch (kind) {
    case RunKindLeft:
        a = HasFar(map, x, y, EdgeDown);
        b = y > 0 && HasFar(map, x, y - 1, EdgeDown);
        bx = x - 1;
        by = a ? y - 1 : y;
        break;
    case RunKindRight:
        if (x >= width - 1) return false;
        a = HasFar(map, x + 1, y, EdgeDown);
        b = y > 0 && HasFar(map, x + 1, y - 1, EdgeDown);
        bx = x + 1;
        by = a ? y - 1 : y;
        break;
    case RunKindUp:
        a = HasFar(map, x, y, EdgeRight);
        b = x > 0 && HasFar(map, x - 1, y, EdgeRight);
        bx = a ? x - 1 : x;
        by = y - 1;
        break;
    case RunKindDown:
        if (y >= height - 1) return false;
        a = HasFar(map, x, y + 1, EdgeRight);
        b = x > 0 && HasFar(map, x - 1, y + 1, EdgeRight);
        bx = a ? x - 1 : x;
        by = y + 1;
        break;
    default: return false;
    }
    if (a == b) return false;

    // Closed all round ...
    //        D   D            row by - 1
    //     R  .   .  R         row by
    //     R  .   .  R         row by + 1 (D under both)
    // ... and open inside: no R in the block's left column, no D in its top
    // row. The border names rows by - 1 and by + 1, so a block whose rows
    // do not all lie inside the image is none; the others are read as three
    // words of columns bx - 1 .. bx + 2, column bx + 2 unused.
    if (by < 1 || by > height - 2) return false;
    return (CellWord(map, bx - 1, by - 1) & IslandMask(0)) == IslandSet(0) &&
           (CellWord(map, bx - 1, by) & IslandMask(1)) == IslandSet(1) &&
           (CellWord(map, bx - 1, by + 1) & IslandMask(2)) == IslandSet(2);
}

// The shares of Softness, in percent, of a run of one at a 2 x 2 island
// (the step is one of the island's own sides) and beside one (the island
// lies one row or column over): such islands are two-pixel details, and a
// full ramp would wash them out.
constexpr int64_t kIslandSharePercent = 10;
constexpr int64_t kBesideIslandSharePercent = 36;
// A run whose two ends agree (O = I), such as a segment raised by one pixel
// and closed by a step at each end, gets S * 100 / kAgreedRunPer100: 50 at
// the default Softness of 70, so the ramps from its two ends meet in its
// middle.
constexpr int64_t kAgreedRunPer100 = 140;

// Softness of a run measured as I from the step and O from its far end. Runs
// of one with a 2 x 2 island beside them get small fixed shares; otherwise
// S * (2I - O) * 100 / (140 * I), negative when O > 2I. Formed in 64 bits so
// no run length can overflow; the result fits in 32 bits whenever the
// operands do, and division truncates toward zero either way.
inline int32_t RunSoftness(int32_t kind, int32_t I, int32_t O, int32_t S, int32_t x, int32_t y, int32_t width,
                           int32_t height, const EdgeMap& map) {
    const int64_t s = S;
    if (I == 1 && O == 1) {
        if (walks::IsIsolatedBlock(kind, x, y, width, height, map)) {
            return static_cast<int32_t>(s * kIslandSharePercent / 100);
        }
        const bool horizontal = kind == RunKindLeft || kind == RunKindRight;
        const bool besideIsland = horizontal ? walks::IsIsolatedBlock(kind, x, y + 1, width, height, map) ||
                                                   walks::IsIsolatedBlock(kind, x, y - 1, width, height, map)
                                             : walks::IsIsolatedBlock(kind, x + 1, y, width, height, map) ||
                                                   walks::IsIsolatedBlock(kind, x - 1, y, width, height, map);
        if (besideIsland) return static_cast<int32_t>(s * kBesideIslandSharePercent / 100);
    }
    if (I == 0) return 0;  // no run; callers never ask, but never divide by zero
    const int64_t i = I;
    return static_cast<int32_t>(s * (2 * i - O) * 100 / (kAgreedRunPer100 * i));
}

// I from the step, O from the far end when that lies inside the image, and J:
// the softness rule when both ends found a run, S when only the step did.
inline MeasuredRun FromBothEnds(int32_t kind, int32_t I, bool farInside, int32_t O, int32_t S, int32_t x, int32_t y,
                                const EdgeMap& map) {
    if (I <= 0) return MeasuredRun{0, 0};
    if (!farInside || O <= 0) return MeasuredRun{I, S};
    return MeasuredRun{I, walks::RunSoftness(kind, I, O, S, x, y, map.width, map.height, map)};
}

template <class M>
MeasuredRun MeasureLeftRun(int32_t x, int32_t y, int32_t S, const M& m) {
    const EdgeMap& map = MapOf(m);  // the far end is not the cell the reader's block is at
    const int32_t I = walks::RunLeft(x, y, m);
    const int32_t f = x - I - 1;
    const bool inside = I > 0 && f >= 0;
    return walks::FromBothEnds(RunKindLeft, I, inside, inside ? walks::RunRight(f, y, map) : 0, S, x, y, map);
}

template <class M>
MeasuredRun MeasureRightRun(int32_t x, int32_t y, int32_t S, const M& m) {
    const EdgeMap& map = MapOf(m);  // the far end is not the cell the reader's block is at
    const int32_t I = walks::RunRight(x, y, m);
    const int32_t f = x + I + 1;
    const bool inside = I > 0 && f < map.width;
    return walks::FromBothEnds(RunKindRight, I, inside, inside ? walks::RunLeft(f, y, map) : 0, S, x, y, map);
}

template <class M>
MeasuredRun MeasureUpRun(int32_t x, int32_t y, int32_t S, const M& m) {
    const EdgeMap& map = MapOf(m);  // the far end is not the cell the reader's block is at
    // The top row has no run upward.
    const int32_t I = y >= 1 ? walks::RunUp(x, y, m) : 0;
    const int32_t f = y - I - 1;
    const bool inside = I > 0 && f >= 0;
    return walks::FromBothEnds(RunKindUp, I, inside, inside ? walks::RunDown(x, f, FarOf(m)) : 0, S, x, y, map);
}

template <class M>
MeasuredRun MeasureDownRun(int32_t x, int32_t y, int32_t S, const M& m) {
    const EdgeMap& map = MapOf(m);  // the far end is not the cell the reader's block is at
    const int32_t I = walks::RunDown(x, y, m);
    const int32_t f = y + I + 1;
    const bool inside = I > 0 && f < map.height;
    if (inside) walks::Reach(m, f + 1);  // the far end's walk looks one row below it
    return walks::FromBothEnds(RunKindDown, I, inside, inside ? walks::RunUp(x, f, map) : 0, S, x, y, map);
}

}  // namespace lunsen::walks
