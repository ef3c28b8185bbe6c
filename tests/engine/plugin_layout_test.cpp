// The plug-in's objects carry only the alpha-first kernels: a frame laid out
// red, green, blue, alpha is refused there before any host call (the engine
// library the open hosts link renders it: tests/engine_entry).
#include <gtest/gtest.h>

#include <vector>

#include "tests/engine_entry/recording_services.h"

namespace lunsen::test {
namespace {

TEST(PluginLayout, RgbaFramesAreRefusedUntouched) {
    MemoryFrame in(PixelDepth::Bits8, 4, 3), out(PixelDepth::Bits8, 4, 3);
    const std::vector<uint8_t> untouched = out.bytes;
    FrameView input = in.View(), output = out.View();
    input.layout = output.layout = PixelLayout::Rgba;
    RecordingServices host;
    EXPECT_EQ(RenderFrame(input, output, EffectSettings{10, 70, 0, 0, 255, 0, 0, KeyMode::None}, host),
              kRenderUnusableFrame);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(out.bytes, untouched);
}

}  // namespace
}  // namespace lunsen::test
