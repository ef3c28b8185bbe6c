// The blend operators of the three depths: the four cases, weight 0, the
// 16-bit sum that reaches exactly 2^31, and the float operator's 0/0 case.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/blend.h"
#include "pixel_compare.h"

namespace lunsen {
namespace {

struct Blend8Case {
    const char* name;
    PF_Pixel dst, src;
    int32_t weight;
    PF_Pixel expected;
};
void PrintTo(const Blend8Case& c, std::ostream* os) { *os << c.name; }

class BlendPixel8 : public testing::TestWithParam<Blend8Case> {};

TEST_P(BlendPixel8, GivesExactly) {
    const Blend8Case& c = GetParam();
    PF_Pixel d = c.dst;
    BlendPixel(d, c.src, c.weight);
    EXPECT_EQ(d, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlendPixel8,
    testing::Values(
        // Equal alpha: colours mix, (s * w + d * v + 0x8000) >> 16; alpha stays.
        Blend8Case{"EqualAlphaHalf", {255, 0, 0, 0}, {255, 255, 255, 255}, 0x7fff, {255, 127, 127, 127}},
        Blend8Case{"EqualAlphaFull", {200, 10, 20, 30}, {200, 250, 240, 230}, 0xffff, {200, 250, 240, 230}},
        Blend8Case{"EqualAlphaKeepsAlpha", {77, 100, 100, 100}, {77, 0, 50, 200}, 21844, {77, 67, 83, 133}},
        Blend8Case{"BothTransparentMixColours", {0, 0, 0, 0}, {0, 255, 255, 255}, 0x7fff, {0, 127, 127, 127}},
        // Invisible source: only alpha fades, (v * a + 0x8000) >> 16.
        Blend8Case{"InvisibleSource", {255, 10, 20, 30}, {0, 200, 200, 200}, 0x7fff, {128, 10, 20, 30}},
        // Invisible destination: becomes the source at alpha (b * w + 0x8000) >> 16.
        Blend8Case{"TransparentDestOpaqueSource", {0, 9, 9, 9}, {255, 40, 50, 60}, 0x7fff, {127, 40, 50, 60}},
        // Both visible, alphas differ: e from the alpha shares.
        //   p = 32768 * 255, q = 128 * 32767: e = 65535 / (p / q + 1) + 0.5 = 21902.
        Blend8Case{"DifferentAlphas", {255, 0, 0, 0}, {128, 255, 255, 255}, 0x7fff, {191, 85, 85, 85}},
        // Weight 0 leaves everything but a transparent destination's colour bytes.
        Blend8Case{"WeightZeroEqual", {255, 1, 2, 3}, {255, 200, 200, 200}, 0, {255, 1, 2, 3}},
        Blend8Case{"WeightZeroInvisibleSource", {255, 1, 2, 3}, {0, 200, 200, 200}, 0, {255, 1, 2, 3}},
        Blend8Case{"WeightZeroTransparentDest", {0, 1, 2, 3}, {255, 200, 201, 202}, 0, {0, 200, 201, 202}},
        Blend8Case{"WeightZeroDifferentAlphas", {255, 1, 2, 3}, {100, 200, 200, 200}, 0, {255, 1, 2, 3}}),
    [](const testing::TestParamInfo<Blend8Case>& info) { return info.param.name; });

TEST(BlendPixel8, DifferentAlphasColourShare) {
    // Spelled out: e = truncate(65535 / (p / q + 1) + 0.5) in floats.
    const int32_t w = 0x7fff, v = 0xffff - w;
    const int32_t p = v * 255, q = 128 * w;
    const int32_t e = static_cast<int32_t>(65535.0f / (static_cast<float>(p) / static_cast<float>(q) + 1.0f) + 0.5f);
    PF_Pixel d{255, 0, 0, 0};
    BlendPixel(d, PF_Pixel{128, 255, 255, 255}, w);
    EXPECT_EQ(d.red, (255 * e + 0x8000) >> 16);
    EXPECT_EQ(d.alpha, (q + p + 0x8000) >> 16);
}

TEST(BlendPixel16, FullChannelsStayFullAtEveryWeight) {
    // 0xffff * 32768 + 0x8000 is exactly 2^31: unsigned arithmetic keeps it.
    for (int32_t w : {0, 1, 0x2aaa, 0x7fff, 0xbfff, 0xfffe, 0xffff}) {
        PF_Pixel16 d{32768, 32768, 32768, 32768};
        BlendPixel16(d, PF_Pixel16{32768, 32768, 32768, 32768}, w);
        EXPECT_EQ(d.red, 32768) << w;
        EXPECT_EQ(d.green, 32768) << w;
        EXPECT_EQ(d.blue, 32768) << w;
        EXPECT_EQ(d.alpha, 32768) << w;
    }
}

TEST(BlendPixel16, SameCasesOnSixteenBitChannels) {
    PF_Pixel16 d{0, 5, 5, 5};
    BlendPixel16(d, PF_Pixel16{32768, 1000, 2000, 3000}, 0x7fff);
    EXPECT_EQ(d.alpha, (32768u * 0x7fff + 0x8000) >> 16);  // 16384
    EXPECT_EQ(d.red, 1000);
    EXPECT_EQ(d.blue, 3000);

    PF_Pixel16 fade{32768, 7, 8, 9};
    BlendPixel16(fade, PF_Pixel16{0, 1, 1, 1}, 0xbfff);
    EXPECT_EQ(fade.alpha, ((0xffffu - 0xbfff) * 32768 + 0x8000) >> 16);
    EXPECT_EQ(fade.red, 7);

    PF_Pixel16 mix{32768, 0, 32768, 100};
    BlendPixel16(mix, PF_Pixel16{32768, 32768, 0, 100}, 0x7fff);
    EXPECT_EQ(mix.red, (32768u * 0x7fff + 0x8000) >> 16);
    EXPECT_EQ(mix.green, (32768u * 0x8000 + 0x8000) >> 16);
    EXPECT_EQ(mix.blue, 100);
}

TEST(BlendPixelFloat, Cases) {
    PF_PixelFloat equal{1.0f, 0.0f, 1.0f, 0.5f};
    BlendPixelFloat(equal, PF_PixelFloat{1.0f, 1.0f, 0.0f, 0.5f}, 0.25f);
    EXPECT_EQ(equal.alpha, 1.0f);
    EXPECT_EQ(equal.red, 0.25f);
    EXPECT_EQ(equal.green, 0.75f);
    EXPECT_EQ(equal.blue, 0.5f);

    PF_PixelFloat fade{1.0f, 0.3f, 0.3f, 0.3f};
    BlendPixelFloat(fade, PF_PixelFloat{0.0f, 1.0f, 1.0f, 1.0f}, 0.25f);
    EXPECT_EQ(fade.alpha, 0.75f);
    EXPECT_EQ(fade.red, 0.3f);

    // A transparent destination takes the source colour at alpha w * alpha.
    PF_PixelFloat clear{0.0f, 0.9f, 0.9f, 0.9f};
    BlendPixelFloat(clear, PF_PixelFloat{1.0f, 0.2f, 0.4f, 0.6f}, 0.375f);
    EXPECT_EQ(clear.alpha, 0.375f);
    EXPECT_EQ(clear.red, 0.2f);
    EXPECT_EQ(clear.green, 0.4f);
    EXPECT_EQ(clear.blue, 0.6f);

    // Never clamped: over-range values mix as they are.
    PF_PixelFloat bright{1.0f, 4.0f, -2.0f, 0.0f};
    BlendPixelFloat(bright, PF_PixelFloat{1.0f, 0.0f, 0.0f, 0.0f}, 0.5f);
    EXPECT_EQ(bright.red, 2.0f);
    EXPECT_EQ(bright.green, -1.0f);
}

TEST(BlendPixelFloat, DifferentAlphasMixByAlphaShares) {
    PF_PixelFloat d{1.0f, 0.0f, 0.0f, 0.0f};
    const float w = 0.5f;
    BlendPixelFloat(d, PF_PixelFloat{0.5f, 1.0f, 1.0f, 1.0f}, w);
    const float c = (1.0f - w) * 1.0f;
    const float k = 1.0f / (c / (0.5f * w) + 1.0f);
    EXPECT_EQ(d.red, k * 1.0f + (1.0f - k) * 0.0f);
    EXPECT_EQ(d.alpha, w * 0.5f + c);
}

// A weight that underflowed to 0 over a transparent destination would give
// k = 0 / 0; the blend takes k = 1 and leaves no NaN behind.
TEST(BlendPixelFloat, ZeroWeightOverTransparentDestinationGivesNoNaN) {
    PF_PixelFloat d{0.0f, 0.9f, 0.8f, 0.7f};
    BlendPixelFloat(d, PF_PixelFloat{1.0f, 0.2f, 0.4f, 0.6f}, 0.0f);
    EXPECT_FALSE(std::isnan(d.red));
    EXPECT_FALSE(std::isnan(d.alpha));
    EXPECT_EQ(d.alpha, 0.0f);
    EXPECT_EQ(d.red, 0.2f);
    EXPECT_EQ(d.green, 0.4f);
    EXPECT_EQ(d.blue, 0.6f);

    // Underflow itself: the weight is a denormal squared.
    const float tiny = std::numeric_limits<float>::denorm_min();
    PF_PixelFloat e{0.0f, 0.9f, 0.8f, 0.7f};
    BlendPixelFloat(e, PF_PixelFloat{1.0f, 0.2f, 0.4f, 0.6f}, tiny * tiny);
    EXPECT_FALSE(std::isnan(e.red));
    EXPECT_EQ(e.red, 0.2f);
}

}  // namespace
}  // namespace lunsen
