// Eight host threads render at once through EntryPointFunc while the two
// process-wide values, ParamIndex and LanguageCode, are first needed. This
// program is its own process (ctest starts one per test), so the first use
// really happens here, racing.
#include <gtest/gtest.h>

#include <barrier>
#include <memory>
#include <thread>
#include <vector>

#include "settings/param_index.h"
#include "settings/string_table.h"
#include "settings/strings.h"
#include "tests/host_render/render_test_support.h"
#include "tests/seams/os_test_seam.h"

namespace lunsen {
namespace {
using hostsim::World;
using testing::DrawStaircase;
using testing::HostWithIni;

// Also the barrier's count and the size of the host and result lists, so every waiting thread is
// one the barrier expects.
constexpr int kThreads = 8;
// Six frames at each of three depths make 18 per thread: 12 through the smart pair and 6 classic
// (i = 1, 3, 5 at 8 and 16 bits).
constexpr int kFramesPerDepth = 6;

// What one thread saw. An index means the same frame in pixels and errors, in render order; string
// id 12 is texts[0], id 15 texts[3].
struct FrameResults {
    std::vector<std::vector<uint8_t>> pixels;
    std::vector<PF_Err> errors;
    std::vector<const char*> texts;
};

// Renders every depth through the smart pair and the classic command,
// alternating so both ways of finding ParamIndex (by checkout and from the
// array) take part in the race.
void RenderFrames(hostsim::Host& host, FrameResults& out) {
    // Looked up before any frame, so the threads' string lookups meet right behind the barrier.
    for (int id = 12; id <= 15; ++id) out.texts.push_back(GetString(id));
    for (effect::PixelDepth depth :
         {effect::PixelDepth::Bits8, effect::PixelDepth::Bits16, effect::PixelDepth::Float32}) {
        World input(depth, 23, 17);
        DrawStaircase(input);
        for (int i = 0; i < kFramesPerDepth; ++i) {
            World output(depth, 23, 17);
            // Float frames always take the smart pair, since the classic render command carries
            // only 8- and 16-bit pixels.
            const bool classic = i % 2 == 1 && depth != effect::PixelDepth::Float32;
            out.errors.push_back(classic ? host.render(input, output) : host.smartRender(input, output));
            out.pixels.push_back(output.pixelBytes());
        }
    }
}

// Every instance, the reference included, gets these same settings; the pixel comparison rests on
// that. It returns void because ASSERT_EQ can only leave a function that does.
void SetUpInstance(HostWithIni& h) {
    // Key on with the dark colour, so the keyed kernels run too.
    ASSERT_EQ(h.host.globalSetup(), PF_Err_NONE);
    ASSERT_EQ(h.host.paramsSetup(), PF_Err_NONE);
    ASSERT_EQ(h.host.sequenceSetup(), PF_Err_NONE);
    h.host.setSlider(2, 85);
    h.host.setSlider(7, 40);
    h.host.setCheckbox(3, true);
    h.host.setColor(4, 20, 40, 60);
    h.host.setSlider(5, 12);
}

// Instances are set up one after another on this thread; only the rendering races. The published
// values are checked next, then each thread's results against a single-threaded run.
TEST(Concurrency, EightThreadsRenderExactlyLikeOne) {
    // A layout already published would leave the threads nothing to race for.
    ASSERT_EQ(ParamIndex(), nullptr) << "run this test in a process of its own";
    // Both overrides are in place before any instance exists, because the language is settled at
    // its first use.
    os::test::OverrideCommandLine("\"C:\\Adobe\\AfterFX.exe\" -L JP");
    os::test::OverrideAnsiCodePage(936u);

    std::vector<std::unique_ptr<HostWithIni>> hosts;
    for (int t = 0; t < kThreads; ++t) {
        hosts.push_back(std::make_unique<HostWithIni>());
        SetUpInstance(*hosts.back());
    }
    // Full size from the start: each thread fills only its own element, and the vector never
    // reallocates under them.
    std::vector<FrameResults> results(kThreads);
    std::barrier start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it; the rest is captured by
        // reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            RenderFrames(hosts[t]->host, results[t]);
        });
    }
    for (std::thread& thread : threads) thread.join();

    ASSERT_NE(ParamIndex(), nullptr);
    EXPECT_EQ(*ParamIndex(), kGroupedLayout);
    EXPECT_EQ(LanguageCode(), kLanguageJapanese);

    // The reference comes after the race: rendered earlier, it would have published ParamIndex
    // itself.
    HostWithIni alone;
    SetUpInstance(alone);
    FrameResults reference;
    RenderFrames(alone.host, reference);
    // With the reference free of errors, equal error lists below also mean that every threaded
    // frame succeeded.
    for (PF_Err err : reference.errors) EXPECT_EQ(err, PF_Err_NONE);

    for (int t = 0; t < kThreads; ++t) {
        SCOPED_TRACE("thread " + std::to_string(t));
        EXPECT_EQ(results[t].errors, reference.errors);
        ASSERT_EQ(results[t].pixels.size(), reference.pixels.size());
        for (size_t f = 0; f < reference.pixels.size(); ++f)
            EXPECT_EQ(results[t].pixels[f], reference.pixels[f]) << "frame " << f;
        // -L JP wins over the Chinese code page: the Shift-JIS texts.
        for (int id = 12; id <= 15; ++id) EXPECT_EQ(results[t].texts[id - 12], FindString(id)->primary) << id;
        hostsim::Host& host = hosts[t]->host;
        // Setdown comes before the handle count, since the sequence data is itself a live handle
        // until then.
        EXPECT_EQ(host.sequenceSetdown(), PF_Err_NONE);
        EXPECT_EQ(host.liveHandles(), 0);
        EXPECT_EQ(host.checkedOutLayers(), 0);
        EXPECT_TRUE(host.allSuitesReleased());
        EXPECT_EQ(host.badCalls(), 0) << ::testing::PrintToString(host.misuseLog());
    }
    os::test::OverrideCommandLine(std::nullopt);
    os::test::OverrideAnsiCodePage(std::nullopt);
}

TEST(FirstUse, ByCheckoutPublishesTheHostsLayout) {
    if (ParamIndex()) GTEST_SKIP() << "run this test in a process of its own";
    HostWithIni h;
    // Written before paramsSetup, which lays out the parameters. The race test, which writes no
    // ini, ends with the grouped layout, so the ungrouped one shows that this host's own layout
    // was published.
    h.writeIni("[ui]\nColorkeyGroup=0\n");
    ASSERT_EQ(h.host.paramsSetup(), PF_Err_NONE);
    World input(effect::PixelDepth::Bits8, 5, 5);
    World output(effect::PixelDepth::Bits8, 5, 5);
    ASSERT_EQ(h.host.smartRender(input, output), PF_Err_NONE);
    ASSERT_NE(ParamIndex(), nullptr);
    EXPECT_EQ(*ParamIndex(), kUngroupedLayout);
}

TEST(FirstUse, FromTheArrayPublishesTheHostsLayout) {
    if (ParamIndex()) GTEST_SKIP() << "run this test in a process of its own";
    HostWithIni h;
    h.writeIni("[ui]\nColorkeyGroup=0\n");
    ASSERT_EQ(h.host.paramsSetup(), PF_Err_NONE);
    // No frame is rendered here: this command alone has to publish the layout.
    ASSERT_EQ(h.host.updateParamsUI(), PF_Err_NONE);
    ASSERT_NE(ParamIndex(), nullptr);
    EXPECT_EQ(*ParamIndex(), kUngroupedLayout);
}

TEST(FirstUse, AFailedCheckoutPublishesNothingAndTheFrameStillRenders) {
    if (ParamIndex()) GTEST_SKIP() << "run this test in a process of its own";
    HostWithIni h;
    ASSERT_EQ(h.host.paramsSetup(), PF_Err_NONE);
    // Set to fail only after paramsSetup, so the parameters are registered normally and the
    // failure falls in the render.
    h.host.failCallback(hostsim::Callback::CheckoutParam, PF_Err_INVALID_INDEX);
    World input(effect::PixelDepth::Bits8, 9, 7);
    World output(effect::PixelDepth::Bits8, 9, 7);
    DrawStaircase(input);
    ASSERT_EQ(h.host.smartRender(input, output), PF_Err_NONE);
    // Still null after a successful render: the failed checkout neither stopped the frame nor left
    // a guessed layout behind for the process.
    EXPECT_EQ(ParamIndex(), nullptr);
    // The frame renders with the factory values.
    EXPECT_EQ(output.pixelBytes(),
              testing::KernelOutput(h.host, input, PF_PixelFormat_ARGB32, KeyMode::None, FactoryDefaults));
}

}  // namespace
}  // namespace lunsen
