// A long sequence of small frames through one instance, as the renderer
// drives it: without the call logs, nothing the host or the plug-in keeps
// may grow with the number of frames.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "hostsim/hostsim.h"

namespace {
using hostsim::Host;
using hostsim::World;
using lunsen::effect::PixelDepth;

// Bytes the heap holds in use now (0 where the allocator does not say, as
// under the sanitizers, whose own leak checks cover those builds).
int64_t HeapInUse() { return static_cast<int64_t>(mallinfo2().uordblks); }

void DrawStep(World& world) {
    for (int y = 0; y < world.height(); ++y)
        for (int x = 0; x < world.width(); ++x)
            world.at<PF_Pixel8>(x, y) = x < 2 + y / 2 ? PF_Pixel8{255, 10, 20, 30} : PF_Pixel8{255, 240, 230, 220};
}

TEST(LongSequence, ThousandsOfFramesKeepTheHeapFlat) {
    static hostsim::PluginLibrary library(LUNSEN_PLUGIN_PATH);
    const std::string folder = (std::filesystem::temp_directory_path() / "lunsen-long-sequence-no-ini").string();
    Host host(library.entry());
    host.setPluginPath(folder + "/lunsen.so");
    host.keepCallLogs(false);
    ASSERT_EQ(host.globalSetup(), PF_Err_NONE);
    ASSERT_EQ(host.paramsSetup(), PF_Err_NONE);
    ASSERT_EQ(host.sequenceSetup(), PF_Err_NONE);
    World input(PixelDepth::Bits8, 12, 9), output(PixelDepth::Bits8, 12, 9);
    DrawStep(input);

    auto render = [&](int frames) {
        for (int i = 0; i < frames; ++i) ASSERT_EQ(host.smartRender(input, output), PF_Err_NONE);
    };
    render(300);
    const int64_t settled = HeapInUse();
    render(5000);
    // The call logs alone once held about 8 KB a frame (40 MB here).
    EXPECT_LT(HeapInUse() - settled, 256 * 1024);
    EXPECT_TRUE(host.acquireLog().empty());

    ASSERT_EQ(host.sequenceSetdown(), PF_Err_NONE);
    EXPECT_EQ(host.liveHandles(), 0);
    EXPECT_EQ(host.liveWorlds(), 0);
    EXPECT_TRUE(host.allSuitesReleased());
    EXPECT_EQ(host.badCalls(), 0);
}

}  // namespace
