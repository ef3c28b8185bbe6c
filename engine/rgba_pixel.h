// The pixels of frames laid out red, green, blue, alpha (PixelLayout::Rgba):
// the host's pixel records (sdk/pf_world.h) with the same channel names and
// types, alpha moved last. The pixel traits take either kind, so the one
// pipeline runs on both; only code that reads a pixel as one word (the
// sweep's vectors, the exact key compare) looks at where alpha lies.
#pragma once
#include <cstddef>
#include <cstdint>

#include "sdk/pf_world.h"

namespace lunsen {

struct RgbaPixel8 {
    A_u_char red, green, blue, alpha;
};
static_assert(sizeof(RgbaPixel8) == 4 && offsetof(RgbaPixel8, alpha) == 3);

struct RgbaPixel16 {
    A_u_short red, green, blue, alpha;
};
static_assert(sizeof(RgbaPixel16) == 8 && offsetof(RgbaPixel16, alpha) == 6);

struct RgbaPixelFloat {
    PF_FpShort red, green, blue, alpha;
};
static_assert(sizeof(RgbaPixelFloat) == 16 && offsetof(RgbaPixelFloat, alpha) == 12);

// Whether alpha comes last in the pixel record.
template <class Pixel>
inline constexpr bool kAlphaLast = offsetof(Pixel, alpha) == 3 * sizeof(Pixel::alpha);

// The bits of alpha in an 8-bit pixel read as one little-endian 32-bit word
// (the vector code's view of it: x86 is little-endian).
template <class Pixel>
inline constexpr uint32_t kAlphaBits8 = kAlphaLast<Pixel> ? 0xff000000u : 0x000000ffu;

}  // namespace lunsen
