// Another host calling the engine's entry with plain memory gets the bytes
// the plug-in renders through After Effects' calls, at every depth and key
// mode; and a frame with no pixels is the host's copy through the plug-in
// too.
#include <gtest/gtest.h>

#include <random>

#include "render_test_support.h"
#include "tests/engine/kernel_rig.h"
#include "tests/engine_entry/recording_services.h"

namespace lunsen {
namespace {

using hostsim::World;
using test::MemoryFrame;
using test::RecordingServices;

// Renders one random picture twice, through the plug-in in a simulated host and by RenderFrame on
// plain memory, and wants the same pixel bytes from both. The settings are therefore written down
// twice, as host parameters and as an EffectSettings, and the two must agree. A second test gives
// the plug-in frames of zero width or height and watches the host's copy callback.
constexpr PF_Pixel kKey{255, 240, 235, 220};

template <class Pixel>
std::vector<Pixel> Palette(std::mt19937& rng) {
    using D = test::DepthTraits<Pixel>;
    // The key colour itself, a near miss with red and blue one higher against the key threshold of
    // 3 set below, a fully transparent colour and a half transparent one.
    std::vector<Pixel> palette{D::From8(kKey), D::From8(PF_Pixel{255, 241, 235, 221}),
                               D::From8(PF_Pixel{0, 10, 200, 30}), D::From8(PF_Pixel{128, 30, 30, 200})};
    for (int i = 0; i < 3; ++i) palette.push_back(test::RandomPixel<Pixel>(rng));
    return palette;
}

template <class Pixel>
void ExpectTheSameBytes(PixelDepth depth, KeyMode mode, bool classic) {
    constexpr int kWidth = 37, kHeight = 23;
    const int bpp = BytesPerPixel(depth);
    // The seed depends only on depth and key mode, so a failure repeats, and the smart and classic
    // runs of one combination draw the same picture.
    std::mt19937 rng(static_cast<unsigned>(bpp * 10 + static_cast<int>(mode)));
    const std::vector<Pixel> pixels = test::CelPicture(kWidth, kHeight, Palette<Pixel>(rng), rng);

    testing::RenderHost h;
    h.host.setSlider(1, 12);
    h.host.setSlider(2, 85);
    h.host.setSlider(7, 30);
    h.host.setCheckbox(3, mode != KeyMode::None);
    h.host.setCheckbox(6, mode == KeyMode::Inverted);
    h.host.setColor(4, kKey.red, kKey.green, kKey.blue);
    h.host.setSlider(5, 3);
    // Padded rows, different for input and output: at 8 bits, 37 * 4 = 148 bytes become 156 and
    // 152. Code that takes one stride for the other gives wrong bytes.
    World input(test::DepthTraits<Pixel>::kDepth, kWidth, kHeight, kWidth * bpp + 8);
    World output(test::DepthTraits<Pixel>::kDepth, kWidth, kHeight, kWidth * bpp + 4);
    test::FillPixels(input, pixels);
    ASSERT_EQ(classic ? h.host.render(input, output) : h.host.smartRender(input, output), PF_Err_NONE);

    MemoryFrame in(depth, kWidth, kHeight, 12), out(depth, kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) std::memcpy(in.Row(y), &pixels[static_cast<size_t>(y) * kWidth], kWidth * bpp);
    // These are the values set on the host above, by parameter id 1, 2, 7, 4 and 5; mode stands
    // for checkboxes 3 and 6.
    const EffectSettings settings{12, 85, 30, kKey.red, kKey.green, kKey.blue, 3, mode};
    RecordingServices host;
    ASSERT_EQ(RenderFrame(in.View(), out.View(), settings, host), kRenderDone);
    EXPECT_EQ(out.Pixels(), output.pixelBytes());
    // Two renders that both left the picture as it was would also agree with each other.
    EXPECT_NE(out.Pixels(), in.Pixels());
}

TEST(OtherHost, GetsThePlugInsBytesAtEveryDepthAndKeyMode) {
    for (KeyMode mode : {KeyMode::None, KeyMode::Key, KeyMode::Inverted}) {
        SCOPED_TRACE(static_cast<int>(mode));
        for (bool classic : {false, true}) {
            ExpectTheSameBytes<PF_Pixel8>(PixelDepth::Bits8, mode, classic);
            ExpectTheSameBytes<PF_Pixel16>(PixelDepth::Bits16, mode, classic);
        }
        // After Effects gives float pixels only to the smart commands, so there is no classic run
        // here.
        ExpectTheSameBytes<PF_PixelFloat>(PixelDepth::Float32, mode, false);
    }
}

TEST(OtherHost, AFrameWithoutPixelsIsTheHostsCopyThroughThePlugIn) {
    for (effect::PixelDepth depth :
         {effect::PixelDepth::Bits8, effect::PixelDepth::Bits16, effect::PixelDepth::Float32}) {
        for (bool key : {false, true}) {
            testing::RenderHost h;
            h.host.setCheckbox(3, key);
            World input(depth, 0, 6), output(depth, 0, 6);
            EXPECT_EQ(h.host.smartRender(input, output), PF_Err_NONE);
            // With the key off the frame costs one host copy; with it on, none is made.
            EXPECT_EQ(h.host.worldCopies(), key ? 0 : 1);
            EXPECT_EQ(h.host.suiteCount("PF World Suite", 1).acquired, 0);
            EXPECT_TRUE(h.host.allSuitesReleased());
            EXPECT_EQ(h.host.badCalls(), 0) << ::testing::PrintToString(h.host.misuseLog());
        }
        // The copy's own result is the frame's.
        testing::RenderHost h;
        // The key is off here, so the frame takes the copy path, this time with zero height.
        h.host.failCallback(hostsim::Callback::WorldCopy, PF_Err_INTERNAL_STRUCT_DAMAGED);
        World input(depth, 5, 0), output(depth, 5, 0);
        EXPECT_EQ(h.host.smartRender(input, output), PF_Err_INTERNAL_STRUCT_DAMAGED);
        EXPECT_TRUE(h.host.allSuitesReleased());
    }
}

}  // namespace
}  // namespace lunsen
