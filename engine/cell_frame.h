// The frame as the pixel passes at one cell see it: a copy of the frame's
// values, and the map cells around the cell, rows y - 3 .. y + 1 and columns
// x - 3 .. x + 4, read once into a small block. Every test at an offset fixed
// in the code (At, engine/flag_reads.h) reads one byte of the block, at
// an address the compiler knows; read from the map, each such test would
// work out a map address anew, since the blends' byte stores may alias
// anything the compiler has loaded. Tests at offsets found at run time (the
// walks along a boundary) still read the map.
//
// The block holds exactly what those tests read: rows outside the image
// read as clear (the guard rows are zero, and rows above the map are what
// HasFar calls clear), and a row's columns past the end of its storage run
// into the next row's leading guard cells, as a direct read would.
#pragma once
#include <cstdint>
#include <cstring>

#include "engine/frame.h"

namespace lunsen {

template <class F>
struct CellFrame : F {
    static constexpr int32_t kUp = 3, kDown = 1, kLeft = 3, kRight = 4;

    uint8_t cells[kUp + 1 + kDown][kLeft + 1 + kRight];

    // (x, y) is a cell inside the image; (x - 3 .. x + 4) lies inside each
    // stored row's storage or runs into the next stored row (stride >= W + 5).
    CellFrame(const F& frame, int32_t x, int32_t y) : F(frame) {
        if (y >= kUp && y + kDown < this->map.height) {
            // Every row inside the image (most cells): one address, then a row apart.
            const uint8_t* from = this->map.origin + static_cast<intptr_t>(y - kUp) * this->map.stride + (x - kLeft);
            for (int32_t k = 0; k < kUp + 1 + kDown; ++k, from += this->map.stride) {
                this->map.CheckFinal(y - kUp + k);
                std::memcpy(cells[k], from, sizeof cells[k]);
            }
            return;
        }
        for (int32_t k = 0; k < kUp + 1 + kDown; ++k) {
            const int32_t r = y - kUp + k;
            if (static_cast<uint32_t>(r) < static_cast<uint32_t>(this->map.height)) {
                this->map.CheckFinal(r);
                std::memcpy(cells[k], this->map.origin + static_cast<intptr_t>(r) * this->map.stride + (x - kLeft),
                            sizeof cells[k]);
            } else {
                std::memset(cells[k], 0, sizeof cells[k]);
            }
        }
    }

    // Flags of cell (x + DX, y + DY); (x, y) is the cell the block was read at.
    template <int DX, int DY>
    bool At(int32_t, int32_t, uint8_t flag) const {
        static_assert(DX >= -kLeft && DX <= kRight && DY >= -kUp && DY <= kDown, "offset outside the block");
        return (cells[DY + kUp][DX + kLeft] & flag) != 0;
    }
};

}  // namespace lunsen
