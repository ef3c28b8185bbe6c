// hostsim::World: rows addressed by rowbytes at every depth, padding kept
// apart from the pixels, and the record the plug-in sees.
#include <gtest/gtest.h>

#include <stdexcept>

#include "hostsim/hostsim.h"

namespace {
using hostsim::World;
using lunsen::effect::PixelDepth;

// One world shape. With rowbytes 0 the constructor is expected to pack the rows, so
// expectedRowbytes is width times bytes per pixel: 3 pixels of 4 bytes give 12. Any other rowbytes
// must come back unchanged.
struct WorldCase {
    const char* name;
    PixelDepth depth;
    int width, height, rowbytes;  // rowbytes 0: tight
    int expectedRowbytes;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures.
void PrintTo(const WorldCase& c, std::ostream* os) { *os << c.name; }

class WorldAddressing : public testing::TestWithParam<WorldCase> {};

TEST_P(WorldAddressing, RowsStartAtMultiplesOfRowbytesAndPaddingStaysApart) {
    const WorldCase& c = GetParam();
    World world(c.depth, c.width, c.height, c.rowbytes);
    const int bpp = lunsen::effect::BytesPerPixel(c.depth);
    ASSERT_EQ(world.bytesPerPixel(), bpp);
    ASSERT_EQ(world.rowbytes(), c.expectedRowbytes);
    ASSERT_EQ(world.bytes().size(), static_cast<size_t>(c.expectedRowbytes) * c.height);

    const PF_EffectWorld* def = world.def();
    EXPECT_EQ(def->data, world.bytes().data());
    EXPECT_EQ(def->width, c.width);
    EXPECT_EQ(def->height, c.height);
    EXPECT_EQ(def->rowbytes, c.expectedRowbytes);
    EXPECT_EQ(def->extent_hint.right, c.width);
    EXPECT_EQ(def->extent_hint.bottom, c.height);
    // Only the 16-bit depth carries the DEEP flag; a float world must leave it clear, just as an
    // 8-bit one does.
    EXPECT_EQ((def->world_flags & PF_WorldFlag_DEEP) != 0, c.depth == PixelDepth::Bits16);

    // Number every pixel byte through row(); padding bytes stay zero.
    for (int y = 0; y < c.height; ++y) {
        // An assertion, not an expectation: the next line writes through this pointer, so a wrong
        // row start has to end the test first.
        ASSERT_EQ(world.row(y) - world.bytes().data(), static_cast<ptrdiff_t>(y) * c.expectedRowbytes);
        // The 1 keeps the first byte nonzero and 31 shifts each row's numbering, so row 1 starts
        // at 32. The largest value in the table's cases is 125 (TightFloat, y 3, i 31), so nothing
        // wraps to the zero that marks padding.
        for (int i = 0; i < c.width * bpp; ++i) world.row(y)[i] = static_cast<uint8_t>(1 + y * 31 + i);
    }
    // Runs after all rows are written, so a write that strayed into another row's padding shows
    // too. Padded8 checks offsets 12 to 16 and 29 to 33; tight cases have nothing to check.
    for (int y = 0; y < c.height; ++y)
        for (int i = c.width * bpp; i < c.expectedRowbytes; ++i)
            EXPECT_EQ(world.bytes()[static_cast<size_t>(y) * c.expectedRowbytes + i], 0) << y << "," << i;

    // The copy drops the padding, so its rows are width times bpp apart: Padded16 holds 138 bytes
    // but yields 120.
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
            // Worked out independently of at(): in Padded16, column 2 of row 1 lies at 46 + 2 * 8
            // = 62.
            const uint8_t* expected = world.bytes().data() + static_cast<size_t>(y) * world.rowbytes() +
                                      static_cast<size_t>(x) * world.bytesPerPixel();
            // The pixel type is a template argument, so the run-time depth has to select the
            // matching call.
            switch (c.depth) {
            case PixelDepth::Bits8:
                EXPECT_EQ(reinterpret_cast<const uint8_t*>(&world.at<PF_Pixel8>(x, y)), expected);
                break;
            case PixelDepth::Bits16:
                EXPECT_EQ(reinterpret_cast<const uint8_t*>(&world.at<PF_Pixel16>(x, y)), expected);
                break;
            case PixelDepth::Float32:
                EXPECT_EQ(reinterpret_cast<const uint8_t*>(&world.at<PF_PixelFloat>(x, y)), expected);
                break;
            }
        }
    }
}

const WorldCase kWorldCases[] = {
    {"Tight8", PixelDepth::Bits8, 3, 2, 0, 12},
    {"Padded8", PixelDepth::Bits8, 3, 2, 17, 17},
    {"OnePixel8", PixelDepth::Bits8, 1, 1, 0, 4},
    {"Tight16", PixelDepth::Bits16, 5, 3, 0, 40},
    {"Padded16", PixelDepth::Bits16, 5, 3, 46, 46},
    {"TightFloat", PixelDepth::Float32, 2, 4, 0, 32},
    {"PaddedFloat", PixelDepth::Float32, 2, 4, 52, 52},
    {"WidePaddedFloat", PixelDepth::Float32, 7, 1, 7 * 16 + 64, 7 * 16 + 64},
};

// The names become part of the test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(AllDepths, WorldAddressing, testing::ValuesIn(kWorldCases),
                         [](const testing::TestParamInfo<WorldCase>& info) { return info.param.name; });

TEST(World, PixelFormatFollowsDepth) {
    EXPECT_EQ(World(PixelDepth::Bits8, 1, 1).pixelFormat(), PF_PixelFormat_ARGB32);
    EXPECT_EQ(World(PixelDepth::Bits16, 1, 1).pixelFormat(), PF_PixelFormat_ARGB64);
    EXPECT_EQ(World(PixelDepth::Float32, 1, 1).pixelFormat(), PF_PixelFormat_ARGB128);
}

// Both worlds are alive together, so their pointers can be compared; either zero dimension leaves
// no pixels.
TEST(World, EmptyWorldStillHasDistinctPixelPointer) {
    World a(PixelDepth::Bits8, 0, 0);
    World b(PixelDepth::Bits8, 0, 5);
    EXPECT_NE(a.def()->data, nullptr);
    EXPECT_NE(b.def()->data, nullptr);
    EXPECT_NE(a.def()->data, b.def()->data);
    EXPECT_TRUE(a.pixelBytes().empty());
}

TEST(World, RejectsImpossibleShapes) {
    EXPECT_THROW(World(PixelDepth::Bits8, 4, 1, 15), std::invalid_argument);  // row shorter than 4 pixels
    // Negative sizes throw, whereas zero is accepted, as the test above shows.
    EXPECT_THROW(World(PixelDepth::Bits16, -1, 1), std::invalid_argument);
    EXPECT_THROW(World(PixelDepth::Float32, 1, -1), std::invalid_argument);
    EXPECT_THROW(World(static_cast<PixelDepth>(12), 1, 1), std::invalid_argument);
}

}  // namespace
