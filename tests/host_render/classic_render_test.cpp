// PF_Cmd_RENDER: the values come from the parameter array, the depth from the
// host's per-depth pixel queries; Premiere Pro's classic path copies.
#include <gtest/gtest.h>

#include "render_test_support.h"

namespace lunsen {
namespace {
using hostsim::World;
using testing::DrawStaircase;
using testing::KernelOutput;
using testing::RenderHost;

// The two fields name one depth in two vocabularies: `depth` builds the worlds handed to the
// effect, while `format` goes only to the reference kernel. The effect never sees `format`, so it
// has to arrive at the same pairing from the worlds alone.
struct DepthCase {
    effect::PixelDepth depth;
    PF_PixelFormat format;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DepthCase; otherwise a failing case is printed as raw bytes.
void PrintTo(const DepthCase& c, std::ostream* os) { *os << effect::BitsPerChannel(c.depth) << "-bit"; }

class ClassicRender : public ::testing::TestWithParam<DepthCase> {};

TEST_P(ClassicRender, DispatchesByTheDepthThePixelQueriesFind) {
    RenderHost h;
    World input(GetParam().depth, 13, 11);
    // The row length is given explicitly: 13 * 4 + 24 = 76 bytes at 8 bits, 13 * 8 + 24 = 128 at
    // 16. Only 52 or 104 of them are pixels, so code that took rows as tightly packed would write
    // them to the wrong place.
    World output(GetParam().depth, 13, 11, 13 * input.bytesPerPixel() + 24);
    DrawStaircase(input);
    // Copied before the render, because the comparison below has to show that the effect left its
    // input alone.
    const std::vector<uint8_t> before = input.bytes();
    ASSERT_EQ(h.host.render(input, output), PF_Err_NONE);
    ParamSnapshot factory = FactoryDefaults;
    // The format and the factory values are passed to the reference explicitly, so equal pixels
    // show that the effect chose the same format and read the same values.
    EXPECT_EQ(output.pixelBytes(), KernelOutput(h.host, input, GetParam().format, KeyMode::None, factory));
    EXPECT_NE(output.pixelBytes(), input.pixelBytes());  // the kernel smoothed the stair
    EXPECT_EQ(input.bytes(), before);
    EXPECT_TRUE(h.host.allSuitesReleased());
    // The test's own two worlds are still alive here and are not counted; the number covers what
    // the render itself might leave behind.
    EXPECT_EQ(h.host.liveWorlds(), 0);
    EXPECT_EQ(h.host.badCalls(), 0) << ::testing::PrintToString(h.host.misuseLog());
}

INSTANTIATE_TEST_SUITE_P(Depths, ClassicRender,
                         ::testing::Values(DepthCase{effect::PixelDepth::Bits8, PF_PixelFormat_ARGB32},
                                           DepthCase{effect::PixelDepth::Bits16, PF_PixelFormat_ARGB64}));

TEST(ClassicRenderFormats, AFloatWorldIsNeitherDepthAndFailsWith514) {
    RenderHost h;
    World input(effect::PixelDepth::Float32, 8, 8);
    World output(effect::PixelDepth::Float32, 8, 8);
    DrawStaircase(input);
    EXPECT_EQ(h.host.render(input, output), PF_Err_UNRECOGNIZED_PARAM_TYPE);
    // A new world starts as zeros, so an all-zero output means that the command failed before it
    // wrote a pixel.
    EXPECT_EQ(output.pixelBytes(), std::vector<uint8_t>(output.pixelBytes().size(), 0));
    EXPECT_TRUE(h.host.allSuitesReleased());
}

TEST(ClassicRenderFormats, MixedDepthsRenderNothing) {
    RenderHost h;
    World input(effect::PixelDepth::Bits8, 8, 8);
    World output(effect::PixelDepth::Bits16, 8, 8);
    DrawStaircase(input);
    // Each world has a supported depth by itself, but no single depth fits both, so the result is
    // the same as for a float world.
    EXPECT_EQ(h.host.render(input, output), PF_Err_UNRECOGNIZED_PARAM_TYPE);
}

struct QueryFault {
    hostsim::Callback which;
    // With 0 the first call fails; with 1 the first succeeds and the second fails.
    int after;  // calls that still succeed
};

void PrintTo(const QueryFault& c, std::ostream* os) {
    *os << "callback " << static_cast<int>(c.which) << " after " << c.after;
}

class ClassicRenderFault : public ::testing::TestWithParam<QueryFault> {};

TEST_P(ClassicRenderFault, TheFirstFailingQueryIsTheResult) {
    RenderHost h;
    World input(effect::PixelDepth::Bits8, 8, 8);
    World output(effect::PixelDepth::Bits8, 8, 8);
    DrawStaircase(input);
    h.host.failCallback(GetParam().which, 0x4321, GetParam().after);
    // The planted code has to come back unchanged, so mapping it to a general error would fail the
    // test.
    EXPECT_EQ(h.host.render(input, output), 0x4321);
    EXPECT_EQ(output.pixelBytes(), std::vector<uint8_t>(output.pixelBytes().size(), 0));
    // A failed query must not fall back to the host's copy either.
    EXPECT_EQ(h.host.worldCopies(), 0);
}

INSTANTIATE_TEST_SUITE_P(Queries, ClassicRenderFault,
                         ::testing::Values(QueryFault{hostsim::Callback::GetPixelData8, 0},
                                           QueryFault{hostsim::Callback::GetPixelData8, 1},
                                           QueryFault{hostsim::Callback::GetPixelData16, 0},
                                           QueryFault{hostsim::Callback::GetPixelData16, 1}));

TEST(ClassicRenderValues, ComeFromTheParameterArray) {
    RenderHost h;
    World input(effect::PixelDepth::Bits8, 13, 11);
    World output(effect::PixelDepth::Bits8, 13, 11);
    DrawStaircase(input);
    h.host.setSlider(1, 33);
    h.host.setSlider(2, 100);
    h.host.setSlider(7, 50);
    h.host.setCheckbox(3, true);
    h.host.setColor(4, 20, 40, 60);
    h.host.setSlider(5, 9);
    ASSERT_EQ(h.host.render(input, output), PF_Err_NONE);
    // The order is not that of the parameter indices: 33, 100 and 50 are sliders 1, 2 and 7, then
    // come checkbox 3, the three channels of colour 4 and slider 5. The last two values are not
    // set by this test.
    const ParamSnapshot values{33, 100, 50, 1, 20, 40, 60, 9, 0, 1};
    EXPECT_EQ(output.pixelBytes(), KernelOutput(h.host, input, PF_PixelFormat_ARGB32, KeyMode::Key, values));
}

TEST(ClassicRenderValues, SoftnessZeroCopiesTheInput) {
    RenderHost h;
    World input(effect::PixelDepth::Bits16, 13, 11);
    World output(effect::PixelDepth::Bits16, 13, 11);
    DrawStaircase(input);
    h.host.setSlider(2, 0);
    ASSERT_EQ(h.host.render(input, output), PF_Err_NONE);
    // Slider 2 is the softness. At 0 the command still succeeds and has to fill the output, not
    // leave it untouched.
    EXPECT_EQ(output.pixelBytes(), input.pixelBytes());
}

// Premiere Pro's pass-through (tests/host_render/host_profile_test.cpp has the
// rest): without a copy callback the frame fails as a refused suite would.
TEST(ClassicRenderPremiere, AMissingCopyCallbackIs516) {
    RenderHost h;
    h.host.setProfile(hostsim::PremierePro());
    World input(effect::PixelDepth::Bits8, 4, 4);
    World output(effect::PixelDepth::Bits8, 4, 4);
    PF_UtilCallbacks utils = *h.host.inData().utils;
    utils.copy = nullptr;
    // The host's own callback table stays whole: the relay points in_data at the altered copy as a
    // command goes out.
    h.host.relayRecords([&utils](PF_Cmd, PF_InData*& in_data, void*&) { in_data->utils = &utils; });
    EXPECT_EQ(h.host.render(input, output), PF_Err_BAD_CALLBACK_PARAM);
}

}  // namespace
}  // namespace lunsen
