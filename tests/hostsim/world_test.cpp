// hostsim::World: rows addressed by rowbytes at every depth, padding kept
// apart from the pixels, and the record the plug-in sees.
#include <gtest/gtest.h>

#include <stdexcept>

#include "hostsim/hostsim.h"

namespace {

using hostsim::Depth;
using hostsim::World;

// Checks the memory layout of hostsim::World, the pixel buffer that the host tests hand to plug-in
// code. A table of shapes drives two tests: one numbers the pixel bytes through row() and reads
// them back through bytes() and pixelBytes(), the other compares the address at() gives with one
// computed by hand. Both rest on the same rule, that pixel (x, y) starts at y * rowbytes + x *
// bytesPerPixel. The remaining tests cover the pixel format, empty worlds and shapes the
// constructor refuses.
struct WorldCase {
    const char* name;
    Depth depth;
    int width, height, rowbytes;  // rowbytes 0: tight
    int expectedRowbytes;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failures instead
// of the struct's raw bytes.
void PrintTo(const WorldCase& c, std::ostream* os) { *os << c.name; }

class WorldAddressing : public testing::TestWithParam<WorldCase> {};

TEST_P(WorldAddressing, RowsStartAtMultiplesOfRowbytesAndPaddingStaysApart) {
    const WorldCase& c = GetParam();
    World world(c.depth, c.width, c.height, c.rowbytes);
    const int bpp = static_cast<int>(c.depth) / 2;
    ASSERT_EQ(world.bytesPerPixel(), bpp);
    ASSERT_EQ(world.rowbytes(), c.expectedRowbytes);
    // The last row has its padding too, so the buffer is a full rowbytes times height: Padded8
    // takes 17 * 2 = 34 bytes for 24 bytes of pixels.
    ASSERT_EQ(world.bytes().size(), static_cast<size_t>(c.expectedRowbytes) * c.height);

    const PF_EffectWorld* def = world.def();
    EXPECT_EQ(def->data, world.bytes().data());
    EXPECT_EQ(def->width, c.width);
    EXPECT_EQ(def->height, c.height);
    EXPECT_EQ(def->rowbytes, c.expectedRowbytes);
    EXPECT_EQ(def->extent_hint.right, c.width);
    EXPECT_EQ(def->extent_hint.bottom, c.height);
    // The deep flag marks 16-bit worlds alone. A float world leaves it unset, so the flag cannot
    // tell 8-bit from float; pixelFormat() can.
    EXPECT_EQ((def->world_flags & PF_WorldFlag_DEEP) != 0, c.depth == Depth::k16);

    // Number every pixel byte through row(); padding bytes stay zero.
    for (int y = 0; y < c.height; ++y) {
        ASSERT_EQ(world.row(y) - world.bytes().data(), static_cast<ptrdiff_t>(y) * c.expectedRowbytes);
        // For the shapes in the table the largest value is 125, so nothing wraps and no pixel byte
        // is zero. A write that strayed into the padding would therefore show in the zero check
        // that follows.
        for (int i = 0; i < c.width * bpp; ++i) world.row(y)[i] = static_cast<uint8_t>(1 + y * 31 + i);
    }
    for (int y = 0; y < c.height; ++y)
        for (int i = c.width * bpp; i < c.expectedRowbytes; ++i)
            EXPECT_EQ(world.bytes()[static_cast<size_t>(y) * c.expectedRowbytes + i], 0) << y << "," << i;

    // The result is packed: rows follow each other at width * bpp. In Padded8 the first byte of
    // row 1 is at index 17 of bytes() but at index 12 here, and both hold 1 + 31 = 32.
    const std::vector<uint8_t> pixels = world.pixelBytes();
    ASSERT_EQ(pixels.size(), static_cast<size_t>(c.width) * c.height * bpp);
    for (int y = 0; y < c.height; ++y)
        for (int i = 0; i < c.width * bpp; ++i)
            EXPECT_EQ(pixels[static_cast<size_t>(y) * c.width * bpp + i], static_cast<uint8_t>(1 + y * 31 + i));
}

TEST_P(WorldAddressing, AtReachesThePixelOfItsColumnAndRow) {
    const WorldCase& c = GetParam();
    World world(c.depth, c.width, c.height, c.rowbytes);
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            // Computed in bytes from the buffer start, without row() or at(), so the expectation
            // does not depend on the accessor under test.
            const uint8_t* expected = world.bytes().data() + static_cast<size_t>(y) * world.rowbytes() +
                                      static_cast<size_t>(x) * world.bytesPerPixel();
            // The pixel type is a template argument fixed at compile time, so each depth needs its
            // own call with the type of matching size.
            switch (c.depth) {
            case Depth::k8: EXPECT_EQ(reinterpret_cast<const uint8_t*>(&world.at<PF_Pixel8>(x, y)), expected); break;
            case Depth::k16: EXPECT_EQ(reinterpret_cast<const uint8_t*>(&world.at<PF_Pixel16>(x, y)), expected); break;
            case Depth::k32:
                EXPECT_EQ(reinterpret_cast<const uint8_t*>(&world.at<PF_PixelFloat>(x, y)), expected);
                break;
            }
        }
    }
}

// Each depth has a tight and a padded shape. Tight16 expects 5 * 8 = 40 bytes a row. Padded8 uses
// 17, which is no multiple of the 4-byte pixel, so an implementation that rounds the stride or
// counts it in pixels fails.
const WorldCase kWorldCases[] = {
    {"Tight8", Depth::k8, 3, 2, 0, 12},        {"Padded8", Depth::k8, 3, 2, 17, 17},
    {"OnePixel8", Depth::k8, 1, 1, 0, 4},      {"Tight16", Depth::k16, 5, 3, 0, 40},
    {"Padded16", Depth::k16, 5, 3, 46, 46},    {"TightFloat", Depth::k32, 2, 4, 0, 32},
    {"PaddedFloat", Depth::k32, 2, 4, 52, 52}, {"WidePaddedFloat", Depth::k32, 7, 1, 7 * 16 + 64, 7 * 16 + 64},
};

// The case names become part of the test names, so they have to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(AllDepths, WorldAddressing, testing::ValuesIn(kWorldCases),
                         [](const testing::TestParamInfo<WorldCase>& info) { return info.param.name; });

TEST(World, PixelFormatFollowsDepth) {
    EXPECT_EQ(World(Depth::k8, 1, 1).pixelFormat(), PF_PixelFormat_ARGB32);
    EXPECT_EQ(World(Depth::k16, 1, 1).pixelFormat(), PF_PixelFormat_ARGB64);
    EXPECT_EQ(World(Depth::k32, 1, 1).pixelFormat(), PF_PixelFormat_ARGB128);
}

// The host looks worlds up by their pixel pointer, so even a world without pixels needs a non-null
// address that no other live world shares.
TEST(World, EmptyWorldStillHasDistinctPixelPointer) {
    World a(Depth::k8, 0, 0);
    // A zero width with five rows also comes to zero bytes, so the product of the sizes is what
    // counts as empty.
    World b(Depth::k8, 0, 5);
    EXPECT_NE(a.def()->data, nullptr);
    EXPECT_NE(b.def()->data, nullptr);
    EXPECT_NE(a.def()->data, b.def()->data);
    EXPECT_TRUE(a.pixelBytes().empty());
}

TEST(World, RejectsImpossibleShapes) {
    // Four 8-bit pixels need 16 bytes, so 15 is the largest stride that must be refused.
    EXPECT_THROW(World(Depth::k8, 4, 1, 15), std::invalid_argument);  // row shorter than 4 pixels
    EXPECT_THROW(World(Depth::k16, -1, 1), std::invalid_argument);
    EXPECT_THROW(World(Depth::k32, 1, -1), std::invalid_argument);
    // The cast makes a Depth with no matching enumerator. Halving it would give a plausible 6
    // bytes per pixel, so the constructor has to check the value itself.
    EXPECT_THROW(World(static_cast<Depth>(12), 1, 1), std::invalid_argument);
}

}  // namespace
