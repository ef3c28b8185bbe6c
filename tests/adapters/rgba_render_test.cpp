// The RGBA frame renderer both adapters share: the same pixels as the
// engine on the reordered (and, at 16 bits, rescaled) frame; refusals that
// leave the output a copy of the input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "adapters/effect_controls.h"
#include "adapters/rgba_render.h"

namespace lunsen::adapters {
namespace {

// A cel-like RGBA frame: flat blobs of a few colours (alpha included), so
// the kernels find edges, keyed colours and transparent pixels.
template <class T>
std::vector<T> CelFrame(int width, int height, T full) {
    const T inks[][4] = {{full, full, full, full},
                         {0, full, 0, full},
                         {full, 0, 0, full},
                         {0, 0, full, static_cast<T>(full / 2)},
                         {full, full, 0, 0}};
    std::vector<T> px(static_cast<size_t>(width) * height * 4);
    std::mt19937 rng(7);
    const int cx[3] = {width / 3, width / 2, 2 * width / 3}, cy[3] = {height / 2, height / 3, 2 * height / 3};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int ink = 0;
            for (int i = 0; i < 3; ++i) {
                const int dx = x - cx[i], dy = y - cy[i], r = 2 + (width + height) / (5 + i);
                if (dx * dx + 2 * dy * dy < r * r) ink = 1 + i + (rng() % 17 == 0);
            }
            std::memcpy(&px[(static_cast<size_t>(y) * width + x) * 4], inks[ink % 5], sizeof(T) * 4);
        }
    return px;
}

// The reference: the same frame reordered by hand and run through the
// engine directly.
template <class T>
std::vector<T> EngineOnArgb(PixelDepth depth, const std::vector<T>& rgba, int width, int height,
                            const EffectSettings& settings) {
    auto toEngine = [](T v) {
        if constexpr (sizeof(T) == 2)
            return static_cast<T>(SampleToHost16(v));
        else
            return v;
    };
    auto toHost = [](T v) {
        if constexpr (sizeof(T) == 2)
            return static_cast<T>(HostToSample16(v));
        else
            return v;
    };
    std::vector<T> in(rgba.size()), out(rgba.size());
    for (size_t i = 0; i < rgba.size(); i += 4) {
        in[i] = toEngine(rgba[i + 3]);
        for (int c = 0; c < 3; ++c) in[i + 1 + c] = toEngine(rgba[i + c]);
    }
    const int32_t rowbytes = width * BytesPerPixel(depth);
    MemoryServices host;
    EXPECT_EQ(RenderFrame(FrameView{depth, in.data(), rowbytes, width, height},
                          FrameView{depth, out.data(), rowbytes, width, height}, settings, host),
              kRenderDone);
    std::vector<T> back(rgba.size());
    for (size_t i = 0; i < rgba.size(); i += 4) {
        back[i + 3] = toHost(out[i]);
        for (int c = 0; c < 3; ++c) back[i + c] = toHost(out[i + 1 + c]);
    }
    return back;
}

struct Case {
    int width, height;
    KeyMode mode;
};
const Case kCases[] = {{1, 1, KeyMode::None},  {3, 2, KeyMode::Key},        {37, 23, KeyMode::None},
                       {37, 23, KeyMode::Key}, {64, 48, KeyMode::Inverted}, {101, 7, KeyMode::None}};

template <class T>
void ExpectEngineBytes(PixelDepth depth, T full) {
    RgbaRenderer renderer;  // one renderer for every case: its buffers carry over sizes
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " key mode " << static_cast<int>(c.mode));
        EffectSettings s = kDefaultSettings;
        s.keyMode = c.mode;
        s.keyRed = 0, s.keyBlue = 0;  // key green
        const std::vector<T> in = CelFrame<T>(c.width, c.height, full);
        std::vector<T> out(in.size());
        EXPECT_EQ(renderer.Render(depth, in.data(), out.data(), c.width, c.height, s), "");
        EXPECT_EQ(out, EngineOnArgb(depth, in, c.width, c.height, s));
        // In place: the same pixels.
        std::vector<T> inPlace = in;
        EXPECT_EQ(renderer.Render(depth, inPlace.data(), inPlace.data(), c.width, c.height, s), "");
        EXPECT_EQ(inPlace, out);
    }
}

TEST(RgbaRender, GivesTheEnginesPixelsAtEveryDepth) {
    ExpectEngineBytes<uint8_t>(PixelDepth::Bits8, 255);
    ExpectEngineBytes<uint16_t>(PixelDepth::Bits16, 65535);
    ExpectEngineBytes<float>(PixelDepth::Float32, 1.0f);
}

TEST(RgbaRender, SixteenBitMapsAreTheRenderersOwn) {
    EXPECT_EQ(SampleToHost16(0), 0);
    EXPECT_EQ(SampleToHost16(65535), 32768);
    EXPECT_EQ(SampleToHost16(1), 1);  // (32768 + 32767) / 65535
    EXPECT_EQ(SampleToHost16(32767), 16384);
    EXPECT_EQ(HostToSample16(16384), 32768);
    EXPECT_EQ(HostToSample16(40000), 65535);  // clamped, never wrapped
    for (uint32_t h = 0; h <= 32768; ++h) ASSERT_EQ(SampleToHost16(HostToSample16(static_cast<uint16_t>(h))), h);
}

// Each refusal names its reason and leaves the output a copy of the input.
TEST(RgbaRender, RefusesBadFramesAndSettingsWithTheCopy) {
    const int w = 9, h = 5;
    const std::vector<uint8_t> in = CelFrame<uint8_t>(w, h, 255);
    auto settingsWith = [](auto change) {
        EffectSettings s = kDefaultSettings;
        change(s);
        return s;
    };
    const struct {
        const char* name;
        EffectSettings settings;
        std::string reason;
    } cases[] = {
        {"threshold 0", settingsWith([](EffectSettings& s) { s.threshold = 0; }), "threshold 0 is outside 1..255"},
        {"threshold 256", settingsWith([](EffectSettings& s) { s.threshold = 256; }),
         "threshold 256 is outside 1..255"},
        {"softness", settingsWith([](EffectSettings& s) { s.softness = 101; }), "softness 101 is outside 0..100"},
        {"bias", settingsWith([](EffectSettings& s) { s.bias = -1; }), "bias -1 is outside 0..100"},
        {"key blue", settingsWith([](EffectSettings& s) { s.keyBlue = 300; }), "key blue 300 is outside 0..255"},
        {"key threshold", settingsWith([](EffectSettings& s) { s.keyThreshold = 256; }),
         "key threshold 256 is outside 0..255"},
        {"key mode", settingsWith([](EffectSettings& s) { s.keyMode = static_cast<KeyMode>(7); }),
         "key mode 7 is none of off, on, inverted"},
    };
    RgbaRenderer renderer;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> out(in.size(), 0x5A);
        EXPECT_EQ(renderer.Render(PixelDepth::Bits8, in.data(), out.data(), w, h, c.settings), c.reason);
        EXPECT_EQ(out, in);
    }
}

TEST(RgbaRender, RefusesMissingOrUnusableFramesWithoutTouchingMemory) {
    const std::vector<uint8_t> in(16 * 4, 7);
    std::vector<uint8_t> out(16 * 4, 0x5A);
    RgbaRenderer renderer;
    const EffectSettings s = kDefaultSettings;
    EXPECT_EQ(renderer.Render(PixelDepth::Bits8, nullptr, out.data(), 4, 4, s), "no input frame");
    EXPECT_EQ(out, std::vector<uint8_t>(16 * 4, 0x5A));
    EXPECT_EQ(renderer.Render(PixelDepth::Bits8, in.data(), nullptr, 4, 4, s), "no output frame");
    EXPECT_EQ(renderer.Render(PixelDepth::Bits8, in.data(), out.data(), 0, 4, s), "frame size 0x4 has no pixels");
    EXPECT_EQ(renderer.Render(PixelDepth::Bits8, in.data(), out.data(), 4, -1, s), "frame size 4x-1 has no pixels");
    EXPECT_EQ(out, std::vector<uint8_t>(16 * 4, 0x5A));
    EXPECT_EQ(renderer.Render(static_cast<PixelDepth>(9), in.data(), out.data(), 4, 4, s), "unknown pixel depth");
    EXPECT_EQ(out, std::vector<uint8_t>(16 * 4, 0x5A));  // no depth, no byte count: nothing copied
}

TEST(RgbaRender, RefusesFramesLargerThanTheLimitWithTheCopy) {
    // A frame one pixel high and one pixel wider than the limit: the host made
    // it, so the copy is safe; the engine never sees it.
    const int64_t w = kMaxSide + 1;
    std::vector<uint8_t> in(static_cast<size_t>(w) * 4);
    for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<uint8_t>(i * 31);
    std::vector<uint8_t> out(in.size(), 0);
    RgbaRenderer renderer;
    EXPECT_EQ(renderer.Render(PixelDepth::Bits8, in.data(), out.data(), w, 1, kDefaultSettings),
              "frame size 65537x1 is larger than 65536x65536");
    EXPECT_EQ(out, in);
    // Sizes whose bytes no memory holds: refused, nothing read or written.
    EXPECT_EQ(RgbaRenderer::PassThrough(PixelDepth::Float32, in.data(), out.data(), std::numeric_limits<int64_t>::max(),
                                        3, "why"),
              "why");
    EXPECT_EQ(out, in);
}

TEST(RgbaRender, FloatValuesPassUnclamped) {
    // Out-of-range floats are the host's values: passed through, not refused.
    std::vector<float> in = {1.5f, -0.25f, std::nanf(""), 1.0f};
    std::vector<float> out(4, 0.0f);
    RgbaRenderer renderer;
    EXPECT_EQ(renderer.Render(PixelDepth::Float32, in.data(), out.data(), 1, 1, kDefaultSettings), "");
    EXPECT_EQ(out[0], 1.5f);
    EXPECT_EQ(out[1], -0.25f);
    EXPECT_TRUE(std::isnan(out[2]));
    EXPECT_EQ(out[3], 1.0f);
}

}  // namespace
}  // namespace lunsen::adapters
