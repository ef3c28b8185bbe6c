// The edge map's scratch world, as the plug-in gets it from "PF World Suite"
// 1, against a host whose new_world misbehaves: what it asks for, how it
// lays the map out, and the worlds it refuses.
#include <gtest/gtest.h>

#include <vector>

#include "engine/map_world.h"
#include "host/engine_services.h"

namespace lunsen {
namespace {

// A world suite that hands out a world the test shapes, and records calls.
struct FakeWorlds {
    static inline std::vector<uint8_t> memory;
    static inline PF_EffectWorld made{};
    static inline PF_Err newResult = PF_Err_NONE;
    static inline int newCalls = 0, disposeCalls = 0;
    static inline A_long askedWidth = 0, askedHeight = 0;
    static inline PF_NewWorldFlags askedFlags = -1;
    static inline bool clearedBeforehand = false;

    static PF_Err New(PF_ProgPtr, A_long width, A_long height, PF_NewWorldFlags flags, PF_EffectWorld* world) {
        ++newCalls;
        askedWidth = width;
        askedHeight = height;
        askedFlags = flags;
        clearedBeforehand = world->data == nullptr && world->rowbytes == 0 && world->width == 0;
        if (newResult != PF_Err_NONE) return newResult;
        *world = made;
        return PF_Err_NONE;
    }
    static PF_Err Dispose(PF_ProgPtr, PF_EffectWorld*) {
        ++disposeCalls;
        return PF_Err_NONE;
    }
    static void Reset(int32_t rowbytes, int32_t height, bool nullData = false) {
        memory.assign(static_cast<size_t>(rowbytes) * (height > 0 ? height : 0), 0xCD);
        made = PF_EffectWorld{};
        made.data = nullData ? nullptr : memory.data();
        made.rowbytes = rowbytes;
        made.width = rowbytes / 4;
        made.height = height;
        newResult = PF_Err_NONE;
        newCalls = disposeCalls = 0;
    }
};

const PF_WorldSuite1 kFakeSuite{FakeWorlds::New, FakeWorlds::Dispose};

// The engine's host with the plug-in's scratch world over the fake suite.
struct FakeSuiteHost final : FrameServices {
    SuiteScratchWorld scratch{&kFakeSuite, nullptr};
    int32_t CopyFrame(const FrameView&, const FrameView&) override { return PF_Err_NONE; }
    int32_t NewScratchWorld(int32_t width, int32_t height, ScratchWorld& world) override {
        return scratch.New(width, height, world);
    }
    void DisposeScratchWorld(ScratchWorld&) override { scratch.Dispose(); }
};

TEST(MapWorld, AsksForStrideQuarterByHeightPlusTwoAndZeroesEverything) {
    // Width 10: stride 16, so a world 4 pixels wide and H + 2 rows.
    FakeWorlds::Reset(16, 9);
    {
        FakeSuiteHost host;
        MapWorld world(host);
        ASSERT_EQ(world.Allocate(10, 7), PF_Err_NONE);
        EXPECT_EQ(FakeWorlds::askedWidth, 4);
        EXPECT_EQ(FakeWorlds::askedHeight, 9);
        EXPECT_EQ(FakeWorlds::askedFlags, 0);
        EXPECT_TRUE(FakeWorlds::clearedBeforehand);
        EXPECT_EQ(world.Map().stride, 16);
        EXPECT_EQ(world.Map().origin, FakeWorlds::memory.data() + 16 + 4);
        for (uint8_t byte : FakeWorlds::memory) EXPECT_EQ(byte, 0);
        EXPECT_EQ(FakeWorlds::disposeCalls, 0);
    }
    EXPECT_EQ(FakeWorlds::disposeCalls, 1);
}

TEST(MapWorld, AddressesWithItsOwnStrideNotTheWorldsRowbytes) {
    // A host world with wide rows: the map still uses stride 16, and zeroes
    // exactly (H + 2) * 16 bytes from data.
    FakeWorlds::Reset(64, 9);
    FakeSuiteHost host;
    MapWorld world(host);
    ASSERT_EQ(world.Allocate(10, 7), PF_Err_NONE);
    EXPECT_EQ(world.Map().stride, 16);
    for (size_t i = 0; i < FakeWorlds::memory.size(); ++i) EXPECT_EQ(FakeWorlds::memory[i], i < 16 * 9 ? 0 : 0xCD) << i;
}

TEST(MapWorld, FailingNewWorldIsReturnedAndNotDisposed) {
    FakeWorlds::Reset(16, 9);
    FakeWorlds::newResult = PF_Err_OUT_OF_MEMORY;
    {
        FakeSuiteHost host;
        MapWorld world(host);
        EXPECT_EQ(world.Allocate(10, 7), PF_Err_OUT_OF_MEMORY);
    }
    EXPECT_EQ(FakeWorlds::disposeCalls, 0);
}

TEST(MapWorld, NullDataIsOutOfMemoryAndTheWorldIsDisposed) {
    FakeWorlds::Reset(16, 9, true);
    {
        FakeSuiteHost host;
        MapWorld world(host);
        EXPECT_EQ(world.Allocate(10, 7), PF_Err_OUT_OF_MEMORY);
    }
    EXPECT_EQ(FakeWorlds::disposeCalls, 1);
}

TEST(MapWorld, TooSmallAWorldIsRefusedUntouchedAndDisposed) {
    for (auto [rowbytes, height] : {std::pair{12, 9}, std::pair{16, 8}, std::pair{16, 0}, std::pair{-16, -9}}) {
        FakeWorlds::Reset(rowbytes > 0 ? rowbytes : 16, height > 0 ? height : 1);
        FakeWorlds::made.rowbytes = rowbytes;
        FakeWorlds::made.height = height;
        {
            FakeSuiteHost host;
            MapWorld world(host);
            EXPECT_EQ(world.Allocate(10, 7), PF_Err_BAD_CALLBACK_PARAM) << rowbytes << "x" << height;
        }
        for (uint8_t byte : FakeWorlds::memory) EXPECT_EQ(byte, 0xCD);
        EXPECT_EQ(FakeWorlds::disposeCalls, 1);
    }
}

TEST(MapWorld, StrideExamples) {
    EXPECT_EQ(EdgeMapStride(10), 16);
    EXPECT_EQ(EdgeMapStride(11), 16);
    EXPECT_EQ(EdgeMapStride(12), 20);
    EXPECT_EQ(EdgeMapStride(1), 8);
}

}  // namespace
}  // namespace lunsen
