// The GEGL operation's C entry into the engine: each sample type renders as
// the shared renderer does; bad calls are refused with the copy and a reason.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "adapters/effect_controls.h"
#include "adapters/gegl/gegl_render.h"
#include "adapters/rgba_render.h"

namespace lunsen::adapters {
namespace {

using ValueList = std::array<int, effect::kValueCount>;

// The values as the operation hands them: in the description's order.
ValueList ListOf(const effect::ControlValues& v) {
    ValueList list{};
    for (size_t i = 0; i < list.size(); ++i) list[i] = v.*effect::kValueList[i].field;
    return list;
}

template <class T>
void ExpectSameAsRenderer(int samples, PixelDepth depth, T full) {
    const int w = 13, h = 11;
    std::vector<T> in(static_cast<size_t>(w) * h * 4, full);
    for (int y = 3; y < 9; ++y)
        for (int x = 2; x < 2 + y; ++x) in[(static_cast<size_t>(y) * w + x) * 4 + 1] = 0;  // a staircase
    effect::ControlValues v = effect::kFactoryValues;
    v.keyEnable = 7, v.keyInvert = 1, v.keyThreshold = 20;  // any checkbox value but 0 is on
    ValueList list = ListOf(v);
    std::vector<T> out(in.size()), expected(in.size());
    char why[64] = "untouched";
    ASSERT_EQ(lunsen_gegl_render(samples, in.data(), out.data(), w, h, list.data(), list.size(), why, sizeof why), 1);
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

// The reason for a list of `count` values; the list is not read.
std::string WrongCount(size_t count) {
    return std::to_string(count) + " values, not the " + std::to_string(effect::kValueCount) +
           " of the effect's controls";
}

TEST(GeglRender, RefusesWithTheCopyAndAReason) {
    const std::vector<uint8_t> in(6 * 4 * 4, 77);
    effect::ControlValues softer = effect::kFactoryValues;
    softer.softness = 200;
    const ValueList outOfRange = ListOf(softer), d = ListOf(effect::kFactoryValues);
    const struct {
        const char* name;
        int samples;
        const int* values;
        size_t count;
        std::string reason;
        bool copied;
    } cases[] = {
        {"settings", LUNSEN_GEGL_U8, outOfRange.data(), outOfRange.size(), "softness 200 is outside 0..100", true},
        {"no settings", LUNSEN_GEGL_U8, nullptr, 0, "no settings", true},
        {"too few values", LUNSEN_GEGL_U8, d.data(), d.size() - 1, WrongCount(d.size() - 1), true},
        {"too many values", LUNSEN_GEGL_U8, d.data(), d.size() + 1, WrongCount(d.size() + 1), true},
        {"sample type", 42, nullptr, 0, "no settings", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> out(in.size(), 0);
        char why[16];  // shorter than some reasons: cut, terminated
        EXPECT_EQ(lunsen_gegl_render(c.samples, in.data(), out.data(), 6, 4, c.values, c.count, why, sizeof why), 0);
        EXPECT_EQ(std::string(why), c.reason.substr(0, sizeof why - 1));
        EXPECT_EQ(out == in, c.copied);
    }
    std::vector<uint8_t> out(in.size(), 0);
    EXPECT_EQ(lunsen_gegl_render(99, in.data(), out.data(), 6, 4, d.data(), d.size(), nullptr, 0), 0);
    EXPECT_EQ(lunsen_gegl_render(LUNSEN_GEGL_U8, nullptr, out.data(), 6, 4, d.data(), d.size(), nullptr, 0), 0);
}

}  // namespace
}  // namespace lunsen::adapters
