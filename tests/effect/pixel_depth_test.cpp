// The pixel depths of effect/pixels.h: the engine's own PixelDepth holds the
// same values with the same pixel sizes (so either converts to the other by
// value), and a depth's bits a channel name it and only it.
#include <gtest/gtest.h>

#include "effect/pixels.h"
#include "engine/render_frame.h"

namespace {

using lunsen::effect::PixelDepth;

constexpr bool SameAsTheEngines(PixelDepth d, lunsen::PixelDepth e) {
    return static_cast<int32_t>(d) == static_cast<int32_t>(e) &&
           lunsen::effect::BytesPerPixel(d) == lunsen::BytesPerPixel(e);
}
static_assert(SameAsTheEngines(PixelDepth::Bits8, lunsen::PixelDepth::Bits8));
static_assert(SameAsTheEngines(PixelDepth::Bits16, lunsen::PixelDepth::Bits16));
static_assert(SameAsTheEngines(PixelDepth::Float32, lunsen::PixelDepth::Float32));

TEST(PixelDepth, BitsNameEachDepthAndNothingElse) {
    struct Case {
        PixelDepth depth;
        int32_t bits, bytes;
    };
    for (const Case& c :
         {Case{PixelDepth::Bits8, 8, 4}, Case{PixelDepth::Bits16, 16, 8}, Case{PixelDepth::Float32, 32, 16}}) {
        EXPECT_EQ(lunsen::effect::BitsPerChannel(c.depth), c.bits);
        EXPECT_EQ(lunsen::effect::BytesPerPixel(c.depth), c.bytes);
        EXPECT_EQ(lunsen::effect::DepthOfBits(c.bits), c.depth);
    }
    for (int32_t bits : {0, 1, 4, 12, 24, 64, -8}) EXPECT_EQ(lunsen::effect::DepthOfBits(bits), std::nullopt) << bits;
    // A value that names no depth has no size and no bits.
    EXPECT_EQ(lunsen::effect::BytesPerPixel(static_cast<PixelDepth>(3)), 0);
    EXPECT_EQ(lunsen::effect::BitsPerChannel(static_cast<PixelDepth>(3)), 0);
}

}  // namespace
