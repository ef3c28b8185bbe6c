// One effect instance from global setup to setdown through EntryPointFunc:
// nothing leaks, every suite goes back exactly as often as it was taken.
#include <gtest/gtest.h>

#include "render_test_support.h"

namespace lunsen {
namespace {
using hostsim::World;
using testing::DrawStaircase;
using testing::HostWithIni;

// Drives one simulated host through an effect's commands in order: global, parameter and sequence
// setup, the parameter UI, smart renders at three depths, one classic render, the about box, then
// flattening and sequence setdown. ASSERT_EQ stops at the first command that fails, so later steps
// can rely on the earlier ones. The host's counters add up over the whole run and are read only at
// the end.
TEST(Lifecycle, AnInstancesWholeLifeLeaksNothing) {
    HostWithIni h;
    hostsim::Host& host = h.host;
    ASSERT_EQ(host.globalSetup(), PF_Err_NONE);
    ASSERT_EQ(host.paramsSetup(), PF_Err_NONE);
    ASSERT_EQ(host.sequenceSetup(), PF_Err_NONE);
    ASSERT_EQ(host.updateParamsUI(), PF_Err_NONE);

    constexpr int kFramesPerDepth = 100;
    int frames = 0;
    for (effect::PixelDepth depth :
         {effect::PixelDepth::Bits8, effect::PixelDepth::Bits16, effect::PixelDepth::Float32}) {
        World input(depth, 9, 7);
        World output(depth, 9, 7);
        DrawStaircase(input);
        for (int i = 0; i < kFramesPerDepth; ++i) {
            ASSERT_EQ(host.smartRender(input, output), PF_Err_NONE) << effect::BitsPerChannel(depth);
            ++frames;
        }
        // The user turns the key on half way.
        if (depth == effect::PixelDepth::Bits16) {
            // 200 frames have run without the key by now; the 100 float frames and the classic
            // render below run with it. 20, 40, 60 is the staircase's dark colour, so the key
            // names a colour that is in the picture.
            host.setCheckbox(3, true);
            host.setColor(4, 20, 40, 60);
            ASSERT_EQ(host.userChangedParam(host.paramIndexById(3)), PF_Err_NONE);
        }
    }
    World input(effect::PixelDepth::Bits8, 9, 7);
    World output(effect::PixelDepth::Bits8, 9, 7);
    DrawStaircase(input);
    ASSERT_EQ(host.render(input, output), PF_Err_NONE);
    ASSERT_EQ(host.about(), PF_Err_NONE);

    ASSERT_EQ(host.sequenceFlatten(), PF_Err_NONE);
    ASSERT_EQ(host.sequenceResetup(), PF_Err_NONE);
    ASSERT_EQ(host.sequenceFlatten(), PF_Err_NONE);
    ASSERT_EQ(host.sequenceSetdown(), PF_Err_NONE);

    // 3 depths of 100 frames make 300 deletions. The classic render is not in the sum, as it has
    // no pre-render data.
    EXPECT_EQ(host.preRenderDeletions(), frames);
    EXPECT_EQ(host.liveHandles(), 0);
    EXPECT_EQ(host.lockedHandles(), 0);
    EXPECT_EQ(host.liveWorlds(), 0);
    EXPECT_EQ(host.checkedOutLayers(), 0);
    EXPECT_EQ(host.paramCheckins(), host.paramCheckouts());
    EXPECT_TRUE(host.allSuitesReleased());
    for (const std::string& name : {std::string("PF Handle Suite/2"), std::string("PF World Suite/2"),
                                    std::string("PF World Suite/1"), std::string("PF World Transform Suite/1")}) {
        int acquired = 0, released = 0;
        for (const auto& entry : host.acquireLog()) acquired += entry == name;
        for (const auto& entry : host.releaseLog()) released += entry == name;
        // Without this a suite the run never took would pass the balance as 0 == 0.
        EXPECT_GT(acquired, 0) << name;
        EXPECT_EQ(acquired, released) << name;
    }
    EXPECT_EQ(host.badCalls(), 0) << ::testing::PrintToString(host.misuseLog());
}

}  // namespace
}  // namespace lunsen
