// The GEGL operation's C entry into the engine: each sample type renders as
// the shared renderer does; bad calls are refused with the copy and a reason.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "adapters/effect_controls.h"
#include "adapters/gegl/gegl_render.h"
#include "adapters/rgba_render.h"

namespace lunsen::adapters {
namespace {

// The effect's factory values (effect/controls.h) as the operation hands them.
LunsenGeglSettings Defaults() {
    const effect::ControlValues d = effect::kFactoryValues;
    // The braces fill the struct by position, so this list must keep the order of its fields.
    return LunsenGeglSettings{d.threshold, d.softness, d.bias,         d.keyEnable, d.keyRed,
                              d.keyGreen,  d.keyBlue,  d.keyThreshold, d.keyInvert};
}

// Renders one frame twice with matching settings, through the C entry and through RgbaRenderer,
// and wants equal samples. `full` is the sample type's largest value: 255, 65535 or 1.0.
template <class T>
void ExpectSameAsRenderer(int samples, PixelDepth depth, T full) {
    const int w = 13, h = 11;
    std::vector<T> in(static_cast<size_t>(w) * h * 4, full);
    // Clears green in rows 3 to 8: row 3 clears x 2..4, row 8 clears x 2..9. The slanted border
    // gives the renderer edges to work on.
    for (int y = 3; y < 9; ++y)
        for (int x = 2; x < 2 + y; ++x) in[(static_cast<size_t>(y) * w + x) * 4 + 1] = 0;  // a staircase
    LunsenGeglSettings settings = Defaults();
    // Key and invert both on stand for KeyMode::Inverted below. The other settings stay at the
    // defaults on both sides.
    settings.key = 1, settings.invert = 1, settings.key_threshold = 20;
    std::vector<T> out(in.size()), expected(in.size());
    // Filled beforehand, so the empty string expected below proves that a successful call clears
    // the reason.
    char why[64] = "untouched";
    ASSERT_EQ(lunsen_gegl_render(samples, in.data(), out.data(), w, h, &settings, why, sizeof why), 1);
    EXPECT_STREQ(why, "");
    EffectSettings s = kDefaultSettings;
    s.keyMode = KeyMode::Inverted, s.keyThreshold = 20;
    RgbaRenderer renderer;
    ASSERT_EQ(renderer.Render(depth, in.data(), expected.data(), w, h, s), "");
    EXPECT_EQ(out, expected);
}

TEST(GeglRender, EachSampleTypeRendersAsTheSharedRenderer) {
    ExpectSameAsRenderer<uint8_t>(LUNSEN_GEGL_U8, PixelDepth::Bits8, 255);
    ExpectSameAsRenderer<uint16_t>(LUNSEN_GEGL_U16, PixelDepth::Bits16, 65535);
    ExpectSameAsRenderer<float>(LUNSEN_GEGL_FLOAT, PixelDepth::Float32, 1.0f);
}

TEST(GeglRender, RefusesWithTheCopyAndAReason) {
    const std::vector<uint8_t> in(6 * 4 * 4, 77);
    LunsenGeglSettings outOfRange = Defaults();
    outOfRange.softness = 200;
    const struct {
        const char* name;
        int samples;
        const LunsenGeglSettings* settings;
        const char* reason;
        // Whether the output must equal the input after the refusal. Sample type 42 gives no
        // sample size to copy by, and its missing settings are the reason reported.
        bool copied;
    } cases[] = {{"settings", LUNSEN_GEGL_U8, &outOfRange, "softness 200 is outside 0..100", true},
                 {"no settings", LUNSEN_GEGL_U8, nullptr, "no settings", true},
                 {"sample type", 42, nullptr, "no settings", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> out(in.size(), 0);
        char why[16];  // shorter than some reasons: cut, terminated
        EXPECT_EQ(lunsen_gegl_render(c.samples, in.data(), out.data(), 6, 4, c.settings, why, sizeof why), 0);
        // The buffer holds 15 characters and the terminator: the first reason arrives as "softness
        // 200 is", while "no settings" fits whole.
        EXPECT_EQ(std::string(why), std::string(c.reason).substr(0, sizeof why - 1));
        EXPECT_EQ(out == in, c.copied);
    }
    const LunsenGeglSettings d = Defaults();
    std::vector<uint8_t> out(in.size(), 0);
    // A caller may pass no reason buffer, with size 0, and still gets the refusal.
    EXPECT_EQ(lunsen_gegl_render(99, in.data(), out.data(), 6, 4, &d, nullptr, 0), 0);
    EXPECT_EQ(lunsen_gegl_render(LUNSEN_GEGL_U8, nullptr, out.data(), 6, 4, &d, nullptr, 0), 0);
}

}  // namespace
}  // namespace lunsen::adapters
