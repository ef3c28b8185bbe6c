// The edge-flag map: one byte per pixel recording which neighbours differ.
// Reads: nothing but its own bytes; how far down a map still being swept is
// final is a value of its own (engine/final_rows.h). Guard rows (-1 and height) and guard
// columns (4 left of column 0, at least one right of the last) stay zero, so
// every look-up outside the image finds no flags.
#pragma once
#include <cstdint>

// Checking builds (assertions on, or a sanitizer) check every read of a map
// row against the frontier of a map still being swept (engine/final_rows.h);
// release builds compile the check out.
#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define LUNSEN_CHECK_FRONTIER 1
#include <cstdio>
#include <cstdlib>
#endif

namespace lunsen {

enum EdgeFlag : uint8_t {
    EdgeRight = 0x01,     // differs from the right neighbour
    EdgeDown = 0x02,      // differs from the lower neighbour
    EdgeDiagDown = 0x04,  // differs from the lower-right neighbour
    EdgeDiagUp = 0x08,    // right neighbour differs from lower neighbour
};

// Bytes per map row: width + 5 rounded up to a multiple of 4.
constexpr int32_t EdgeMapStride(int32_t width) { return (width + 5 + 3) & ~3; }

struct EdgeMap {
    int32_t stride = 0;
    uint8_t* origin = nullptr;  // cell (0, 0): storage + stride + 4
    int32_t width = 0;
    int32_t height = 0;

    // Cell (x, y) for x in -3 .. width + 1 and y in -3 .. height. Rows outside
    // the image read as clear without touching memory: rows -2 and -3 lie
    // before the storage (only corner patterns name them), and cell
    // (width + 1, height) can lie one byte past its end. Rows -1 and height
    // are zero guard rows anyway, so one unsigned compare covers all of this.
    uint8_t Cell(int32_t x, int32_t y) const {
        if (static_cast<uint32_t>(y) >= static_cast<uint32_t>(height)) return 0;
        CheckFinal(y);
        return origin[static_cast<intptr_t>(y) * stride + x];
    }
    uint8_t* Row(int32_t y) const { return origin + static_cast<intptr_t>(y) * stride; }

    // Cell (x, y) read directly, for callers that only name rows -1 .. H and
    // columns -3 .. W + 1 outside row H: all inside the storage, so no check.
    uint8_t Near(int32_t x, int32_t y) const {
        CheckFinal(y);
        return origin[static_cast<intptr_t>(y) * stride + x];
    }

#if defined(LUNSEN_CHECK_FRONTIER)
    // Rows 0 .. *finalRows - 1 hold their flags; null: the map is swept whole.
    const int32_t* finalRows = nullptr;

    // Aborts if row y of the image is not final yet: a pass read below the
    // frontier without reaching it first (FinalRows::Reach).
    void CheckFinal(int32_t y) const {
        if (finalRows == nullptr || y < *finalRows || y >= height) return;
        std::fprintf(stderr,
                     "lunsen: edge map row %d read before it is final (rows 0 .. %d are): "
                     "a pass going down must Reach the row first\n",
                     y, *finalRows - 1);
        std::abort();
    }
#else
    void CheckFinal(int32_t) const {}
#endif
};

}  // namespace lunsen
