// Per-depth pixel operations: the key test (distance, threshold edge,
// alpha ignored, 16-bit scale, float edge values and NaN) and the
// enclosed-pixel arithmetic of each depth.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/color_key.h"
#include "engine/pixel16.h"
#include "engine/pixel8.h"
#include "engine/pixel_float.h"

namespace lunsen {
namespace {

// Checks the key test and the enclosed-pixel average of the three pixel depths on hand-worked
// pixels, with no frame or edge map involved. The key tests build a key from settings with MakeKey
// or MakeKeyRule and probe both sides of its threshold. The averaging tests hand AverageEnclosed a
// centre pixel, which it rewrites in place, and an array of neighbours with a count. Results are
// compared exactly, so the expected values repeat the truncations and the order of the float sums.
TEST(Key8, DistanceFromTheTableAndAlphaIgnored) {
    const auto key = Pixel8::MakeKey(255, 0, 0, 0);
    EXPECT_EQ(Pixel8::KeyDistance(PF_Pixel{255, 255, 0, 0}, key), 0);
    // The red difference 5 plus 3 and 2 gives 10; the alpha of 0 adds nothing.
    EXPECT_EQ(Pixel8::KeyDistance(PF_Pixel{0, 250, 3, 2}, key), 10);
    EXPECT_TRUE(Pixel8::IsKeyColor(PF_Pixel{128, 255, 0, 0}, key));  // half transparent: still the key
    EXPECT_TRUE(Pixel8::IsKeyColor(PF_Pixel{0, 255, 0, 0}, key));
    EXPECT_FALSE(Pixel8::IsKeyColor(PF_Pixel{255, 0, 0, 255}, key));  // pure blue stays
    // One level off in red is distance 1, already past a threshold of 0.
    EXPECT_FALSE(Pixel8::IsKeyColor(PF_Pixel{255, 254, 0, 0}, key));
}

TEST(Key8, OnlyTheLowByteOfEachColourSettingCounts) {
    // An oversized setting wraps instead of clamping to 255: 0x280 keeps only 0x80.
    const auto key = Pixel8::MakeKey(0x1ff, 0x100, 0x280, 0);
    EXPECT_EQ(key.colour.red, 0xff);
    EXPECT_EQ(key.colour.green, 0);
    EXPECT_EQ(key.colour.blue, 0x80);
}

// Key removes at distance <= threshold and Inverted at distance > threshold, so at either distance
// tried here exactly one of the two rules removes the pixel.
TEST(Key8, DistanceEqualToThresholdIsRemovedByKeyKeptByInverted) {
    const KeyRule<Pixel8, KeyMode::Key> on = MakeKeyRule<Pixel8, KeyMode::Key>(100, 100, 100, 9);
    const KeyRule<Pixel8, KeyMode::Inverted> inv = MakeKeyRule<Pixel8, KeyMode::Inverted>(100, 100, 100, 9);
    const PF_Pixel atEdge{255, 103, 97, 103};  // distance 9
    const PF_Pixel beyond{255, 103, 97, 104};  // distance 10
    EXPECT_TRUE(on.IsRemoved(atEdge));
    EXPECT_FALSE(inv.IsRemoved(atEdge));
    EXPECT_FALSE(on.IsRemoved(beyond));
    EXPECT_TRUE(inv.IsRemoved(beyond));
    // ApplyKey only clears alpha.
    const PF_Pixel keyed = on.ApplyKey(atEdge);
    EXPECT_EQ(keyed.alpha, 0);
    EXPECT_EQ(keyed.red, 103);
    EXPECT_EQ(keyed.green, 97);
    EXPECT_EQ(on.ApplyKey(beyond).alpha, 255);
    // The rule without a key takes no settings and must hand the pixel back with its alpha
    // untouched.
    const KeyRule<Pixel8, KeyMode::None> off{};
    EXPECT_EQ(off.ApplyKey(atEdge).alpha, 255);
}

TEST(Key16, ScaledKeyAndThreshold) {
    const auto key = Pixel16::MakeKey(255, 0, 0, 0);
    // Full scale at this depth is 32768, not 65535.
    EXPECT_EQ(key.colour.red, 32768);
    EXPECT_EQ(key.threshold, 0);
    EXPECT_TRUE(Pixel16::IsKeyColor(PF_Pixel16{32768, 32768, 0, 0}, key));
    EXPECT_FALSE(Pixel16::IsKeyColor(PF_Pixel16{32768, 32767, 0, 0}, key));
    EXPECT_FALSE(Pixel16::IsKeyColor(PF_Pixel16{32768, 0, 0, 32768}, key));

    // Threshold 1 becomes 128: a total distance of 128 is still the key.
    const auto wide = Pixel16::MakeKey(128, 128, 128, 1);
    // 128 * 32768 / 255 is 16448.25, and the fraction is dropped.
    EXPECT_EQ(wide.colour.red, 16448);
    EXPECT_EQ(wide.threshold, 128);
    // The differences 100, 20 and 8 add up to exactly 128; one more in blue makes 129 and the
    // pixel is kept.
    EXPECT_TRUE(Pixel16::IsKeyColor(PF_Pixel16{1, 16448 + 100, 16448 - 20, 16448 + 8}, wide));
    EXPECT_FALSE(Pixel16::IsKeyColor(PF_Pixel16{1, 16448 + 100, 16448 - 20, 16448 + 9}, wide));
    // Channels above 32768 are not clamped: red gives 16448, green 49087 and blue 0, so the sum is
    // 65535.
    EXPECT_EQ(Pixel16::KeyDistance(PF_Pixel16{0, 0, 65535, 16448}, wide), 16448 + (65535 - 16448));
}

TEST(KeyFloat, ExactMatchAtThresholdZero) {
    const auto key = PixelFloat::MakeKey(255, 0, 0, 0);
    EXPECT_EQ(key.colour.red, 1.0f);
    EXPECT_TRUE(PixelFloat::IsKeyColor(PF_PixelFloat{1.0f, 1.0f, 0.0f, 0.0f}, key));
    // 0.99999994f is the nearest float below 1, so even the smallest step down from the key colour
    // counts as different.
    EXPECT_FALSE(PixelFloat::IsKeyColor(PF_PixelFloat{1.0f, 0.99999994f, 0.0f, 0.0f}, key));
    EXPECT_FALSE(PixelFloat::IsKeyColor(PF_PixelFloat{1.0f, 0.0f, 0.0f, 1.0f}, key));
    // Alpha plays no part, not even a NaN alpha.
    EXPECT_TRUE(PixelFloat::IsKeyColor(PF_PixelFloat{std::nanf(""), 1.0f, 0.0f, 0.0f}, key));
}

TEST(KeyFloat, NaNCountsAsTheKey) {
    const auto key = PixelFloat::MakeKey(0, 0, 0, 0);
    EXPECT_TRUE(PixelFloat::IsKeyColor(PF_PixelFloat{1.0f, std::nanf(""), 0.5f, 0.5f}, key));
    const KeyRule<PixelFloat, KeyMode::Inverted> inv = MakeKeyRule<PixelFloat, KeyMode::Inverted>(0, 0, 0, 0);
    // A NaN counts as the key here too, and Inverted keeps the key, so the pixel is not removed.
    EXPECT_FALSE(inv.IsRemoved(PF_PixelFloat{1.0f, 0.0f, std::nanf(""), 0.0f}));
}

TEST(KeyFloat, ThresholdSubtractsInOrder) {
    // KT - |dr| - |dg| - |db| >= 0, with KT = 10 / 255.
    const auto key = PixelFloat::MakeKey(0, 0, 0, 10);
    const float kt = 10.0f / 255.0f;
    // Taking kt from the threshold leaves exactly 0, which still passes; the blue of 1e-6 on the
    // next line pushes the remainder below 0. This works only because kt comes from the same
    // single-precision division as the threshold.
    EXPECT_TRUE(PixelFloat::IsKeyColor(PF_PixelFloat{1.0f, kt, 0.0f, 0.0f}, key));
    EXPECT_FALSE(PixelFloat::IsKeyColor(PF_PixelFloat{1.0f, kt, 0.0f, 1e-6f}, key));
}

// A lone black pixel in white at Softness 70: four neighbours of weight
// 11468, M = 111407, alpha stays 255, d = 433, colour (4 * 44 * 255 + 216) / 433.
TEST(AverageEnclosed8, LoneBlackPixelInWhite) {
    PF_Pixel c{255, 0, 0, 0};
    const PF_Pixel white{255, 255, 255, 255};
    const PF_Pixel n[4] = {white, white, white, white};
    // Each neighbour's colour share is truncated on its own, 255 * 11468 >> 16 = 44, while d is
    // the truncated sum of all alpha shares, 28408785 >> 16 = 433.
    Pixel8::AverageEnclosed(c, n, 4, Pixel8::HalfSoftWeight(70));
    EXPECT_EQ(c.alpha, 255);
    EXPECT_EQ(c.red, 104);
    EXPECT_EQ(c.green, 104);
    EXPECT_EQ(c.blue, 104);
}

TEST(AverageEnclosed8, NoNeighboursLeavesThePixel) {
    PF_Pixel c{200, 1, 2, 3};
    // With a count of 0 there is no neighbour to read, so a null array has to be accepted.
    Pixel8::AverageEnclosed(c, nullptr, 0, 11468);
    EXPECT_EQ(c.alpha, 200);
    EXPECT_EQ(c.red, 1);
}

TEST(AverageEnclosed8, TransparentNeighboursPullAlphaDown) {
    // Removed neighbours add nothing to the colour sums but weigh in M.
    PF_Pixel c{255, 100, 100, 100};
    const PF_Pixel gone{0, 255, 255, 255};
    const PF_Pixel n[4] = {gone, gone, gone, gone};
    const int32_t hsw = 11468;
    Pixel8::AverageEnclosed(c, n, 4, hsw);
    // Only the centre contributes to A, since the neighbours have alpha 0, yet all four weights
    // stay in M: 16711425 / 111407 rounds to alpha 150.
    const int32_t M = 4 * hsw + 0xffff, A = 255 * 0xffff;
    EXPECT_EQ(c.alpha, (A + (M >> 1)) / M);
    // With no neighbour share, d and h are the same 254, so the colour comes back as 100 although
    // the alpha fell.
    const int32_t d = A >> 16, h = A >> 16;
    EXPECT_EQ(c.red, (100 * h + (d >> 1)) / d);
}

TEST(AverageEnclosed16, CornerPixelAveragesTwoNeighbours) {
    const int32_t hsw = Pixel16::HalfSoftWeight(70);
    const float w = static_cast<float>(hsw) / 65535.0f;
    PF_Pixel16 c{32768, 0, 1000, 32768};
    const PF_Pixel16 n[2] = {{32768, 32768, 32768, 32768}, {16384, 32768, 0, 0}};
    Pixel16::AverageEnclosed(c, n, 2, hsw);
    // W = 2w + 1; S and the colour sums weighted by alpha.
    const float a0 = 32768.0f * w, a1 = 16384.0f * w;
    float S = a0 + a1;
    const float W = w + w + 1.0f;
    float Cr = 32768.0f * a0 + 32768.0f * a1;
    float Cg = 32768.0f * a0 + 0.0f * a1;
    // The centre joins last, at weight 1 and after both neighbours. Float sums depend on their
    // order, so the expected values are added up in this sequence.
    S += 32768.0f;
    Cr += 0.0f;
    Cg += 1000.0f * 32768.0f;
    // S is about 41369.1 and W about 1.35, giving alpha 30644; red comes to 6813. The added half
    // of the divisor turns truncation into rounding.
    EXPECT_EQ(c.alpha, static_cast<int32_t>((S + 0.5f * W) / W));
    EXPECT_EQ(c.red, static_cast<int32_t>((Cr + 0.5f * S) / S));
    EXPECT_EQ(c.green, static_cast<int32_t>((Cg + 0.5f * S) / S));
}

TEST(AverageEnclosed16, AllTransparentKeepsColourAndAlphaZero) {
    PF_Pixel16 c{0, 123, 456, 789};
    const PF_Pixel16 gone{0, 32768, 32768, 32768};
    const PF_Pixel16 n[3] = {gone, gone, gone};
    // The alpha sum S is 0 here, so no colour quotient can be formed and the centre's colour has
    // to stay.
    Pixel16::AverageEnclosed(c, n, 3, 11468);
    EXPECT_EQ(c.alpha, 0);  // 0.5 * W / W truncates to 0
    EXPECT_EQ(c.red, 123);
    EXPECT_EQ(c.green, 456);
    EXPECT_EQ(c.blue, 789);
}

TEST(AverageEnclosedFloat, NothingRounded) {
    const float hsw = PixelFloat::HalfSoftWeight(70);
    PF_PixelFloat c{1.0f, 0.0f, 0.0f, 0.0f};
    const PF_PixelFloat white{1.0f, 1.0f, 1.0f, 1.0f};
    const PF_PixelFloat n[4] = {white, white, white, white};
    PixelFloat::AverageEnclosed(c, n, 4, hsw);
    // The sums are accumulated term by term, not as 4 * hsw, because the comparison below is exact
    // and a product could round differently. By value, alpha is 1.7 / 1.7 and red 0.7 / 1.7.
    float Sa = 0.0f, Sr = 0.0f, count = 0.0f;
    for (int i = 0; i < 4; ++i) {
        const float u = hsw * 1.0f;
        Sa += u;
        Sr += u * 1.0f;
        count += hsw;
    }
    Sa += 1.0f;
    EXPECT_EQ(c.alpha, Sa / (count + 1.0f));
    EXPECT_EQ(c.red, (Sr + 1.0f * 0.0f) / Sa);
}

TEST(AverageEnclosedFloat, AllTransparentKeepsColour) {
    PF_PixelFloat c{0.0f, 0.25f, 0.5f, 0.75f};
    const PF_PixelFloat gone{0.0f, 1.0f, 1.0f, 1.0f};
    const PF_PixelFloat n[2] = {gone, gone};
    // As at 16 bits, a zero alpha sum must not reach the colour division, which would yield NaN.
    PixelFloat::AverageEnclosed(c, n, 2, 0.175f);
    EXPECT_EQ(c.alpha, 0.0f);
    EXPECT_EQ(c.red, 0.25f);
    EXPECT_EQ(c.blue, 0.75f);
}

}  // namespace
}  // namespace lunsen
