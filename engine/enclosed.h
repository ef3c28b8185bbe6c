// Steps 10 and 11: pixels enclosed on three or four sides (lone pixels, line
// tips) averaged with their neighbours, four step-corner arrangements pulled
// three quarters back to their source, and the edge ends where a step meets
// a boundary across both its columns or rows. Reads the map, the input
// (neighbours and sources) and, for the average, the pixel's own output value.
#pragma once
#include <cstdint>

#include "engine/frame.h"

namespace lunsen {

// Step 10's choice. Sides: left R(x-1,y), right R(x,y), top D(x,y-1), bottom
// D(x,y). Diagonal neighbours that differ: upper-left DD(x-1,y-1),
// upper-right DU(x,y-1), lower-left DU(x-1,y), lower-right DD(x,y).
//   three sides: not all four diagonals differ, and both diagonals on the
//                side away from the open one do;
//   four sides:  one of each diagonal pair (UL or LR, and UR or LL) differs.
template <class F>
bool QualifiesForAverage(const F& f, int32_t x, int32_t y) {
    const bool left = f.R(x - 1, y), right = f.R(x, y);
    const bool top = f.D(x, y - 1), bottom = f.D(x, y);
    const int count = left + right + top + bottom;
    if (count < 3) return false;  // most cells: a side or two, no diagonal needed
    const bool ul = f.DD(x - 1, y - 1), ur = f.DU(x, y - 1);
    const bool ll = f.DU(x - 1, y), lr = f.DD(x, y);
    if (count == 4) return (ul || lr) && (ur || ll);
    if (ul && ur && ll && lr) return false;
    if (!left) return ur && lr;
    if (!right) return ul && ll;
    if (!top) return ll && lr;
    return ul && ur;  // open bottom
}

// The pixel blended with its up to four neighbours inside the image (left,
// right, up, down, each read through the key), itself taken from the output.
template <class F>
void AverageEnclosedPixel(const F& f, int32_t x, int32_t y) {
    typename F::Pixel neighbours[4];
    int count = 0;
    if (x > 0) neighbours[count++] = f.Source(x - 1, y);
    if (x < f.width - 1) neighbours[count++] = f.Source(x + 1, y);
    if (y > 0) neighbours[count++] = f.Source(x, y - 1);
    if (y < f.height - 1) neighbours[count++] = f.Source(x, y + 1);
    F::Px::AverageEnclosed(f.Out(x, y), neighbours, count, f.halfSoftWeight);
}

// Restoring with weight 0xbfff; a target in column 0 is never restored.
template <class F>
void StepCornerRestore(const F& f, int32_t x, int32_t y, uint8_t flags) {
    const auto restore = [&f](int32_t tx, int32_t ty) {
        if (tx != 0) f.Restore(tx, ty, F::Px::kThreeQuarters);
    };
    if (flags & EdgeRight) {
        // 1. A step under a boundary that runs on two pixels to the right.
        //    Needs y > 2, not merely y >= 2.
        if (x < f.width - 3 && y > 2 && !f.DD(x, y - 2) && f.D(x + 1, y - 2) && f.D(x + 2, y - 2) &&
            f.R(x, y - 1) && !f.D(x + 1, y - 1) && !f.R(x + 1, y - 1)) {
            return restore(x + 1, y - 1);
        }
        // 2. Closed above, open below the step.
        if (f.D(x - 1, y - 1) && f.D(x, y - 1) && !f.DU(x, y - 1) && !f.R(x - 1, y) && !f.D(x, y) &&
            f.R(x, y + 1)) {
            return restore(x, y);
        }
        // 3. The step continued above, a boundary under the pixel and its left.
        if (f.R(x, y - 1) && !f.D(x, y - 1) && !f.R(x - 1, y) && f.D(x - 1, y) && f.D(x, y) &&
            !f.DD(x, y)) {
            return restore(x, y);
        }
        return;
    }
    // 4. EdgeDown only.
    if (f.R(x - 1, y - 1) && !f.D(x, y - 1) && f.R(x - 1, y) && !f.DU(x - 1, y) && f.D(x + 1, y)) {
        restore(x, y);
    }
}

// Step 10, for a pixel with EdgeRight or EdgeDown that no thin-line ramp reached.
template <class F>
void EnclosedPixelStep(const F& f, int32_t x, int32_t y, uint8_t flags) {
    if (QualifiesForAverage(f, x, y)) {
        AverageEnclosedPixel(f, x, y);
    } else {
        StepCornerRestore(f, x, y, flags);
    }
}

// Step 11. Where the step meets a boundary running across both its columns
// (or rows), each pixel beyond that boundary takes one sixth of the colour
// across it, unless a diagonal flag blocks it. Rows of the table, in order:
//          above                       below
//   T T    (x,y-1) <- (x,y)            (x,y+1) <- (x,y)
//   a|b    (x+1,y-1) <- (x+1,y)        (x+1,y+1) <- (x+1,y)
//   T T
template <class F>
void EdgeEndBlend(const F& f, int32_t x, int32_t y, uint8_t flags) {
    const auto w = F::Px::kSixth;
    if (flags & EdgeRight) {
        if (f.D(x, y - 1) && f.D(x + 1, y - 1) && !f.R(x, y - 1)) {
            if (!f.DD(x - 1, y - 1)) f.Blend(x, y - 1, f.Source(x, y), w);
            if (!f.DU(x + 1, y - 1)) f.Blend(x + 1, y - 1, f.Source(x + 1, y), w);
        }
        if (f.D(x, y) && f.D(x + 1, y) && !f.R(x, y + 1)) {
            if (!f.DU(x - 1, y)) f.Blend(x, y + 1, f.Source(x, y), w);
            if (!f.DD(x + 1, y)) f.Blend(x + 1, y + 1, f.Source(x + 1, y), w);
        }
    }
    if (flags & EdgeDown) {
        if (f.R(x - 1, y) && f.R(x - 1, y + 1) && !f.D(x - 1, y)) {
            if (!f.DD(x - 1, y - 1)) f.Blend(x - 1, y, f.Source(x, y), w);
            if (!f.DU(x - 1, y + 1)) f.Blend(x - 1, y + 1, f.Source(x, y + 1), w);
        }
        if (f.R(x, y) && f.R(x, y + 1) && !f.D(x + 1, y)) {
            if (!f.DU(x, y - 1)) f.Blend(x + 1, y, f.Source(x, y), w);
            if (!f.DD(x, y + 1)) f.Blend(x + 1, y + 1, f.Source(x, y + 1), w);
        }
    }
}

}  // namespace lunsen
