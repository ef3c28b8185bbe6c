// "PF World Suite" 1/2 and "PF World Transform Suite" 1: scratch worlds, the
// pixel format of every world the host knows, and whole-frame copies.
#include <gtest/gtest.h>

#include "suite_access.h"

namespace {
using hostsim::Host;
using hostsim::World;
using hostsim_test::Acquire;
using hostsim_test::NoopEntry;
using lunsen::effect::PixelDepth;

// Each test gets a fresh host, both versions of the world suite and the transform suite. The host
// must stay the first member, because the others are initialised from it in order of declaration.
// The tests make scratch worlds through the suites and worlds of their own through World, and
// check that the host recognises both by their pixels, even through a copied record. WorldCopy
// repeats the copy tests for each depth; the remaining tests cover clipping, rectangles and pixel
// access by depth.
class WorldSuites : public testing::Test {
protected:
    Host host{NoopEntry};
    PF_ProgPtr ref = host.inData().effect_ref;
    const PF_WorldSuite1* v1 = Acquire<PF_WorldSuite1>(host.inData(), kPFWorldSuite, 1);
    const PF_WorldSuite2* v2 = Acquire<PF_WorldSuite2>(host.inData(), kPFWorldSuite, 2);
    const PF_WorldTransformSuite1* transform =
        Acquire<PF_WorldTransformSuite1>(host.inData(), kPFWorldTransformSuite, 1);
};

TEST_F(WorldSuites, NewWorldIsAnEightBitWorldWithRoomForItsRows) {
    for (const int width : {1, 3, 4, 17, 1920}) {
        PF_EffectWorld world{};
        ASSERT_EQ(v1->new_world(ref, width, 5, 0, &world), PF_Err_NONE);
        EXPECT_NE(world.data, nullptr);
        EXPECT_EQ(world.width, width);
        EXPECT_EQ(world.height, 5);
        // Rows may be longer than the pixels need: width 17 needs 68 bytes, and more is accepted.
        // Rows are therefore stepped by rowbytes below.
        EXPECT_GE(world.rowbytes, width * 4);
        EXPECT_EQ(host.liveWorlds(), 1);
        PF_PixelFormat format = 0;
        // Version 2 has to know worlds made through version 1.
        EXPECT_EQ(v2->PF_GetPixelFormat(&world, &format), PF_Err_NONE);
        EXPECT_EQ(format, PF_PixelFormat_ARGB32);
        // Every byte of every row is writable (the sanitizer runs check).
        for (int y = 0; y < 5; ++y)
            for (int i = 0; i < width * 4; ++i) static_cast<uint8_t*>(world.data)[y * world.rowbytes + i] = 1;
        ASSERT_EQ(v1->dispose_world(ref, &world), PF_Err_NONE);
        EXPECT_EQ(host.liveWorlds(), 0);
    }
    EXPECT_EQ(host.badCalls(), 0);
}

TEST_F(WorldSuites, DisposingTwiceOrAForeignWorldIsRefused) {
    PF_EffectWorld world{};
    ASSERT_EQ(v1->new_world(ref, 2, 2, 0, &world), PF_Err_NONE);
    PF_EffectWorld copy = world;  // the host knows its worlds by their pixels
    // Disposing through the copy ends the original too, as both records hold the same pixel
    // address. That leaves world with an address the host no longer lists.
    ASSERT_EQ(v1->dispose_world(ref, &copy), PF_Err_NONE);
    EXPECT_EQ(v1->dispose_world(ref, &world), PF_Err_BAD_CALLBACK_PARAM);
    World mine(PixelDepth::Bits8, 2, 2);
    // The host knows this world's format, but did not create it through the suite and so will not
    // dispose of it.
    EXPECT_EQ(v1->dispose_world(ref, mine.def()), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(host.badCalls(), 2);
}

TEST_F(WorldSuites, NewWorldFailsSoundlyOnBadOrHugeSizes) {
    PF_EffectWorld world{};
    // A negative size counts as a bad argument, not as a lack of memory.
    EXPECT_EQ(v1->new_world(ref, -1, 2, 0, &world), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(v1->new_world(ref, 2, 2, 0, nullptr), PF_Err_BAD_CALLBACK_PARAM);
    // At 4 bytes a pixel this is 40,000,000,000 bytes, which a 32-bit size would wrap to a smaller
    // number.
    EXPECT_EQ(v1->new_world(ref, 100000, 100000, 0, &world), PF_Err_OUT_OF_MEMORY);
    // A single row is enough to overflow: 0x7fffffff * 4 is 8,589,934,588, more than a 32-bit
    // rowbytes can hold.
    EXPECT_EQ(v1->new_world(ref, 0x7fffffff, 1, 0, &world), PF_Err_OUT_OF_MEMORY);
    EXPECT_EQ(host.liveWorlds(), 0);
}

TEST_F(WorldSuites, UnclearedPixelsStartWithTheFreshMemoryPattern) {
    PF_EffectWorld world{};
    ASSERT_EQ(v1->new_world(ref, 2, 1, 0, &world), PF_Err_NONE);
    // The fourth argument, 0, asks for no clearing. The fixed fill makes pixels that an effect
    // forgot to write show up the same way each time.
    EXPECT_EQ(static_cast<uint8_t*>(world.data)[0], 0xCD);
    PF_EffectWorld cleared{};
    ASSERT_EQ(v2->PF_NewWorld(ref, 2, 1, 1, PF_PixelFormat_ARGB128, &cleared), PF_Err_NONE);
    // Two pixels of 16 bytes make 32, so byte 31 is the last one.
    EXPECT_EQ(static_cast<uint8_t*>(cleared.data)[31], 0);
    PF_PixelFormat format = 0;
    EXPECT_EQ(v2->PF_GetPixelFormat(&cleared, &format), PF_Err_NONE);
    EXPECT_EQ(format, PF_PixelFormat_ARGB128);
    v1->dispose_world(ref, &world);
    v2->PF_DisposeWorld(ref, &cleared);
}

TEST_F(WorldSuites, PixelFormatOfTestWorldsAndCopiesOfTheirRecords) {
    struct Case {
        PixelDepth depth;
        PF_PixelFormat format;
    };
    for (const Case c :
         {Case{PixelDepth::Bits8, PF_PixelFormat_ARGB32}, Case{PixelDepth::Bits16, PF_PixelFormat_ARGB64},
          Case{PixelDepth::Float32, PF_PixelFormat_ARGB128}}) {
        // Rows of 200 bytes are longer than three pixels need at any of these depths, so the row
        // length does not give the format away.
        World world(c.depth, 3, 3, 200);
        PF_PixelFormat format = 0;
        EXPECT_EQ(v2->PF_GetPixelFormat(world.def(), &format), PF_Err_NONE);
        EXPECT_EQ(format, c.format);
        PF_EffectWorld copy = *world.def();  // as in params[0].u.ld
        // Reset so that the answer for the copy cannot be the one left by the first call.
        format = 0;
        EXPECT_EQ(v2->PF_GetPixelFormat(&copy, &format), PF_Err_NONE);
        EXPECT_EQ(format, c.format);
    }
    PF_EffectWorld stranger{};
    uint8_t pixels[16];
    // Points at memory the host was never told about.
    stranger.data = pixels;
    PF_PixelFormat format = 0;
    EXPECT_EQ(v2->PF_GetPixelFormat(&stranger, &format), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(format, PF_PixelFormat_INVALID);
}

// Joins the fixture's host and suites with a depth parameter, which is what lets TEST_P use both.
class WorldCopy : public WorldSuites, public testing::WithParamInterface<PixelDepth> {};

TEST_P(WorldCopy, WholeFrameCopyHonoursEachWorldsRowbytes) {
    const int bpp = lunsen::effect::BytesPerPixel(GetParam());
    // At 8 bits the rows are 36 and 68 bytes long for 20 bytes of pixels, so source and
    // destination must each be stepped by their own length.
    World src(GetParam(), 5, 4, 5 * bpp + 16);
    World dst(GetParam(), 5, 4, 5 * bpp + 48);
    for (size_t i = 0; i < src.bytes().size(); ++i) src.bytes()[i] = static_cast<uint8_t>(i * 13 + 5);
    // Marks the destination so that a write into its padding can be seen.
    std::fill(dst.bytes().begin(), dst.bytes().end(), uint8_t{0xEE});

    ASSERT_EQ(transform->copy(ref, src.def(), dst.def(), nullptr, nullptr), PF_Err_NONE);
    EXPECT_EQ(dst.pixelBytes(), src.pixelBytes());
    for (int y = 0; y < 4; ++y)
        for (int i = 5 * bpp; i < dst.rowbytes(); ++i)
            ASSERT_EQ(dst.row(y)[i], 0xEE) << "row padding of the destination is left alone";
    EXPECT_EQ(host.worldCopies(), 1);
}

TEST_P(WorldCopy, MismatchedDepthsAreRefused) {
    World src(GetParam(), 2, 2);
    // Picks 16 bits against 8, and 8 bits against the other two, so the depths differ for each
    // parameter.
    World dst(GetParam() == PixelDepth::Bits8 ? PixelDepth::Bits16 : PixelDepth::Bits8, 2, 2);
    EXPECT_EQ(transform->copy(ref, src.def(), dst.def(), nullptr, nullptr), PF_Err_BAD_CALLBACK_PARAM);
    // A refused copy is not counted.
    EXPECT_EQ(host.worldCopies(), 0);
}

INSTANTIATE_TEST_SUITE_P(AllDepths, WorldCopy,
                         testing::Values(PixelDepth::Bits8, PixelDepth::Bits16, PixelDepth::Float32));

TEST_F(WorldSuites, CopyClipsToTheSmallerWorld) {
    // Two pixels of 4 bytes in three rows fit the destination, so bytes 0 to 7 of rows 0 to 2 are
    // compared.
    World src(PixelDepth::Bits8, 4, 4), dst(PixelDepth::Bits8, 2, 3);
    for (size_t i = 0; i < src.bytes().size(); ++i) src.bytes()[i] = static_cast<uint8_t>(i);
    ASSERT_EQ(transform->copy(ref, src.def(), dst.def(), nullptr, nullptr), PF_Err_NONE);
    for (int y = 0; y < 3; ++y)
        for (int i = 0; i < 8; ++i) EXPECT_EQ(dst.row(y)[i], src.row(y)[i]);
}

// Worlds without row padding are copied as one block; a band of whole rows
// must still land at the destination rectangle's row and nowhere else.
TEST_F(WorldSuites, CopyOfWholeRowsBetweenUnpaddedWorldsLandsOnTheRightRows) {
    World src(PixelDepth::Bits8, 3, 5), dst(PixelDepth::Bits8, 3, 5);
    // The 60 bytes run from 1 to 60, so none can be mistaken for the 0xEE fill.
    for (size_t i = 0; i < src.bytes().size(); ++i) src.bytes()[i] = static_cast<uint8_t>(i + 1);
    std::fill(dst.bytes().begin(), dst.bytes().end(), uint8_t{0xEE});
    // The order is left, top, right, bottom, and the last two are exclusive: top 1 and bottom 3
    // mean two rows.
    PF_Rect from{0, 1, 3, 3};  // rows 1 and 2
    PF_Rect to{0, 2, 3, 4};    // to rows 2 and 3
    ASSERT_EQ(transform->copy(ref, src.def(), dst.def(), &from, &to), PF_Err_NONE);
    for (int y = 0; y < 5; ++y) {
        for (int i = 0; i < 12; ++i) {
            // Destination rows 2 and 3 come from source rows 1 and 2; the others must keep the
            // fill.
            const uint8_t want = (y == 2 || y == 3) ? src.row(y - 1)[i] : uint8_t{0xEE};
            ASSERT_EQ(dst.row(y)[i], want) << "row " << y << " byte " << i;
        }
    }
    EXPECT_EQ(host.worldCopies(), 1);
}

TEST_F(WorldSuites, PixelDataAnswersOnlyForTheAskedDepth) {
    World w8(PixelDepth::Bits8, 2, 2), w16(PixelDepth::Bits16, 2, 2), w32(PixelDepth::Float32, 2, 2);
    PF_EffectWorld layer_copy = *w16.def();
    auto* utils = host.inData().utils;
    PF_Pixel8* p8 = nullptr;
    PF_Pixel16* p16 = nullptr;
    EXPECT_EQ(utils->get_pixel_data8(w8.def(), nullptr, &p8), PF_Err_NONE);
    EXPECT_EQ(static_cast<void*>(p8), w8.def()->data);
    EXPECT_EQ(utils->get_pixel_data16(w8.def(), nullptr, &p16), PF_Err_NONE);
    // Asking for the wrong depth is no error: the call succeeds and gives null, so a caller has to
    // test the pointer as well as the result.
    EXPECT_EQ(p16, nullptr);
    EXPECT_EQ(utils->get_pixel_data16(&layer_copy, w16.def()->data, &p16), PF_Err_NONE);
    EXPECT_EQ(static_cast<void*>(p16), w16.def()->data);
    EXPECT_EQ(utils->get_pixel_data8(&layer_copy, nullptr, &p8), PF_Err_NONE);
    // p8 still held the address from the first call, so the null was written by this one.
    EXPECT_EQ(p8, nullptr);
    for (PF_EffectWorld* w : {w32.def()}) {
        // A non-null value that is never dereferenced; it shows that a float world makes both
        // calls write null.
        p8 = reinterpret_cast<PF_Pixel8*>(1);
        p16 = reinterpret_cast<PF_Pixel16*>(1);
        EXPECT_EQ(utils->get_pixel_data8(w, nullptr, &p8), PF_Err_NONE);
        EXPECT_EQ(utils->get_pixel_data16(w, nullptr, &p16), PF_Err_NONE);
        EXPECT_EQ(p8, nullptr);
        EXPECT_EQ(p16, nullptr);
    }
}

}  // namespace
