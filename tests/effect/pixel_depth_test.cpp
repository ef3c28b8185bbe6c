// The pixel depths of effect/pixels.h: a depth's bits a channel and its pixel
// size name it and only it.
#include <gtest/gtest.h>

#include "effect/pixels.h"

namespace {

using lunsen::effect::PixelDepth;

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
