// Ramp weights, bias curve and the per-frame weights, integer and float, on
// the worked examples: each weight a ramp produces, in order, bit for bit.
#include <gtest/gtest.h>

#include <vector>

#include "engine/pixel16.h"
#include "engine/pixel8.h"
#include "engine/pixel_float.h"
#include "engine/ramps.h"

namespace lunsen {
namespace {

// Steps ramps through NextWeight and compares the weights with worked numbers, for the integer
// depths and for float. A ramp holds a remaining weight that starts at its scale and falls by drop
// per pixel; NextWeight returns the middle of that pixel's fall, or a small tip area once less
// than one drop remains, and then sets done. Drain takes its ramp by value, so the caller's copy
// is not advanced, and its limit stops a ramp that never finishes. Later tests cover the bias
// curve and the fixed and per-frame weights.
template <class RampT>
auto Drain(RampT ramp, int limit = 64) {
    // The call inside decltype is not evaluated, so no weight is used up here.
    std::vector<decltype(NextWeight(ramp))> weights;
    while (!ramp.done && static_cast<int>(weights.size()) < limit) weights.push_back(NextWeight(ramp));
    return weights;
}

using IntWeights = std::vector<int32_t>;
using FloatWeights = std::vector<float>;

TEST(HalfRamp, SoftnessFiftyOverThreePixels) {
    // Softness 70, I = O = 3: J = 70 * 100 / 140 = 50, pass 3276700 / 200.
    const Ramp ramp = HalfRamp(50, 3, 0);
    // The first weight is 32767 - 16383 / 2 = 24576 and the second 16383 less. Only 1 then
    // remains, whose tip area 1 * 1 / 32766 truncates to 0, yet that 0 is still handed out as a
    // third weight.
    EXPECT_EQ(ramp.scale, 0x7fff);
    EXPECT_EQ(ramp.drop, 16383);
    EXPECT_EQ(Drain(ramp), (IntWeights{24576, 8193, 0}));
}

TEST(HalfRamp, SoftnessClampedToOne) {
    // A negative step softness (O > 2I) counts as 1.
    EXPECT_EQ(HalfRamp(-5, 2, 0).drop, 3276700 / 3);
    // The divisor is softness times length + 1, so a softness of 0 would divide by zero without
    // the clamp; with it, 1 * 3 = 3.
    EXPECT_EQ(HalfRamp(0, 2, 0).drop, 3276700 / 3);
}

TEST(HalfRamp, StepZeroKeepsTheStartingWeight) {
    // A run so long that the integer drop is 0 never reaches its last pixel.
    Ramp ramp = HalfRamp(142, 23075, 0);
    EXPECT_EQ(ramp.drop, 0);
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(NextWeight(ramp), 0x7fff);
    EXPECT_FALSE(ramp.done);
}

TEST(FullRamp, SoftnessSeventyOverThreePixels) {
    const Ramp ramp = FullRamp(70, 3, 0);
    EXPECT_EQ(ramp.scale, 0xffff);
    EXPECT_EQ(ramp.drop, 23404);  // the quotient doubled: 2 * (3276700 / 280)
    // 65535 - 11702 = 53833, then 23404 less is 30429. The remaining 18727 is below one drop, so
    // the last weight is 18727 * 18727 / 46808 = 7492.
    EXPECT_EQ(Drain(ramp), (IntWeights{53833, 30429, 7492}));
}

TEST(FullRamp, TipAreaNeedsSixtyFourBits) {
    // Pass 66870 exceeds the starting weight: one pixel at 65535^2 / 133740.
    const Ramp ramp = FullRamp(49, 1, 0);
    EXPECT_EQ(ramp.drop, 66870);
    EXPECT_EQ(Drain(ramp), (IntWeights{32113}));
}

TEST(NextWeight, BiasHundredCubesTheShare) {
    Ramp ramp = HalfRamp(50, 3, 100);
    EXPECT_EQ(NextWeight(ramp), 13824);  // truncate((24576 / 32767)^3 * 32767)
    // Bias 0 leaves the linear weight as it is.
    Ramp linear = HalfRamp(50, 3, 0);
    EXPECT_EQ(NextWeight(linear), 24576);
}

TEST(NextWeight, BiasTruncatesInSinglePrecision) {
    for (int32_t bias : {1, 33, 50, 99, 100}) {
        Ramp ramp = FullRamp(70, 3, bias);
        const float t = 53833.0f / 65535.0f;
        const float k = static_cast<float>(bias);
        // The curve mixes the cube and the straight line in the ratio bias to 100 - bias. It stays
        // in float and in this order because the result is truncated, and a last-bit difference
        // could move it by one.
        const float curve = (t * t * t * k + static_cast<float>(100 - bias) * t) / 100.0f;
        EXPECT_EQ(NextWeight(ramp), static_cast<int32_t>(curve * 65535.0f)) << bias;
    }
}

TEST(BiasCurve, KeepsEndsAndMirrors) {
    for (int32_t k : {1, 50, 100, -1, -50, -100}) {
        EXPECT_EQ(BiasCurve(0.0f, k), 0.0f) << k;
        EXPECT_EQ(BiasCurve(1.0f, k), 1.0f) << k;
    }
    EXPECT_EQ(BiasCurve(0.5f, 100), 0.125f);
    // A negative bias mirrors the curve: 1 - 0.5 * 0.5 * 0.5 = 0.875.
    EXPECT_EQ(BiasCurve(0.5f, -100), 0.875f);
    EXPECT_LT(BiasCurve(0.3f, 40), 0.3f);
    EXPECT_GT(BiasCurve(0.3f, -40), 0.3f);
}

// Both weights of a walker share one drop; only the first ends the loop.
TEST(DiagonalRamp, ThreeMovesAtSoftnessSeventy) {
    const int32_t drop = Pixel8::WalkerDrop(70, 3);
    // 3276700 / (70 * 3) = 15603; unlike the run ramps, the divisor uses the move count without
    // adding 1.
    EXPECT_EQ(drop, 15603);
    Ramp first = DiagonalRamp(Pixel8::kThird, drop, 0);
    Ramp second = DiagonalRamp(Pixel8::kSelfRestore, drop, 0);
    // Half the drop, 7801, comes off either start: 21844 - 7801 and 32767 - 7801.
    EXPECT_EQ(NextWeight(first), 14043);
    EXPECT_EQ(NextWeight(second), 24966);
}

TEST(DiagonalRamp, TwoMovesAtSoftnessHundred) {
    const int32_t drop = Pixel8::WalkerDrop(100, 2);
    EXPECT_EQ(drop, 16383);
    Ramp first = DiagonalRamp(Pixel8::kThird, drop, 0);
    Ramp second = DiagonalRamp(Pixel8::kSelfRestore, drop, 0);
    EXPECT_EQ(NextWeight(first), 13653);
    EXPECT_EQ(NextWeight(second), 24576);
    EXPECT_FALSE(first.done);
    // After one drop, 21844 - 16383 = 5461 remains, less than another drop, so this is the tip
    // area and the ramp ends.
    EXPECT_EQ(NextWeight(first), 910);  // 5461 * 5461 / 32766
    EXPECT_TRUE(first.done);
}

TEST(DiagonalRamp, BiasNormalisesByEachRampsOwnStart) {
    const int32_t drop = Pixel8::WalkerDrop(70, 3);
    Ramp first = DiagonalRamp(Pixel8::kThird, drop, 100);
    Ramp second = DiagonalRamp(Pixel8::kSelfRestore, drop, 100);
    // The cube is taken of each weight's share of its own start, then scaled back by that same
    // start; a common scale would bend the two differently.
    const float t1 = 14043.0f / 21844.0f;
    const float t2 = 24966.0f / 32767.0f;
    EXPECT_EQ(NextWeight(first), static_cast<int32_t>(t1 * t1 * t1 * 100.0f / 100.0f * 21844.0f));
    EXPECT_EQ(NextWeight(second), static_cast<int32_t>(t2 * t2 * t2 * 100.0f / 100.0f * 32767.0f));
}

TEST(FloatRamps, HalfRampEndsWhenNothingRemains) {
    const FloatRamp ramp = FloatHalfRamp(50, 3, 0);
    EXPECT_EQ(ramp.drop, 0.25f);
    // Exactly 0 remains after two pixels; the integer ramp blends a third at 0.
    EXPECT_EQ(Drain(ramp), (FloatWeights{0.375f, 0.125f}));
}

TEST(FloatRamps, FullRamp) {
    const FloatRamp ramp = FloatFullRamp(70, 3, 0);
    EXPECT_EQ(ramp.drop, 0.35714287f);
    // The last weight is again a tip area: 0.285714 squared over twice the drop.
    EXPECT_EQ(Drain(ramp), (FloatWeights{0.82142854f, 0.4642857f, 0.1142857f}));
}

TEST(FloatRamps, LongRunStillFalls) {
    // Where the integer drop is 0 the float drop is not.
    const FloatRamp ramp = FloatHalfRamp(142, 23075, 0);
    EXPECT_GT(ramp.drop, 0.0f);
    EXPECT_EQ(HalfRamp(142, 23075, 0).drop, 0);
}

TEST(FloatRamps, WalkerTwoMovesAtSoftnessHundred) {
    const float drop = PixelFloat::WalkerDrop(100, 2);
    EXPECT_EQ(drop, 0.25f);
    FloatRamp first = DiagonalRamp(PixelFloat::kThird, drop, 0);
    FloatRamp second = DiagonalRamp(PixelFloat::kSelfRestore, drop, 0);
    EXPECT_EQ(NextWeight(first), 0.20833334f);
    EXPECT_EQ(NextWeight(second), 0.375f);
    EXPECT_FALSE(first.done);
    EXPECT_EQ(NextWeight(first), 0.013888892f);
    // The second ramp starts at 0.5, so it still has a full drop left when the first one reaches
    // its tip.
    EXPECT_EQ(NextWeight(second), 0.125f);
    EXPECT_TRUE(first.done);
}

TEST(FloatRamps, WalkerBiasForms) {
    // First weight: BiasCurve(w / (1/3)) * (1/3); second: BiasCurve(2v) * 0.5.
    const float drop = PixelFloat::WalkerDrop(100, 2);
    FloatRamp first = DiagonalRamp(PixelFloat::kThird, drop, 60);
    FloatRamp second = DiagonalRamp(PixelFloat::kSelfRestore, drop, 60);
    EXPECT_EQ(NextWeight(first), BiasCurve(0.20833334f / 0.33333334f, 60) * 0.33333334f);
    EXPECT_EQ(NextWeight(second), BiasCurve(2.0f * 0.375f, 60) * 0.5f);
}

TEST(FrameWeights, TipWeight) {
    EXPECT_EQ(Pixel8::TipWeight(100), 6553);
    EXPECT_EQ(Pixel8::TipWeight(70), 6553);
    EXPECT_EQ(Pixel8::TipWeight(35), 3276);
    // From softness 70 up the tip weight is capped at 6553; below it falls in proportion, here to
    // 6459.
    EXPECT_EQ(Pixel8::TipWeight(69), static_cast<int32_t>((1.0f - 1.0f / 70.0f) * 6553.0f));
    EXPECT_EQ(Pixel16::TipWeight(35), 3276);
    EXPECT_EQ(PixelFloat::TipWeight(70), 0.1f);
    EXPECT_EQ(PixelFloat::TipWeight(35), 0.05f);
}

TEST(FrameWeights, HalfSoftWeight) {
    // The weight is softness / 400 of full scale, truncated: 0.175 * 65535 = 11468.
    EXPECT_EQ(Pixel8::HalfSoftWeight(70), 11468);
    EXPECT_EQ(Pixel8::HalfSoftWeight(100), 16383);
    EXPECT_EQ(Pixel16::HalfSoftWeight(70), 11468);
    EXPECT_EQ(PixelFloat::HalfSoftWeight(70), 0.175f);
}

TEST(FrameWeights, FixedWeightsPerDepth) {
    EXPECT_EQ(Pixel8::kHalf, 0x7fff);
    EXPECT_EQ(Pixel8::kThird, 21844);
    // The sum is 32767, the same as kHalf.
    EXPECT_EQ(Pixel8::kSelfRestore, 21844 + 10923);
    EXPECT_EQ(Pixel8::kThreeQuarters, 0xbfff);
    EXPECT_EQ(Pixel8::kSixth, 10922);
    EXPECT_EQ(PixelFloat::kHalf, 0.5f);
    EXPECT_EQ(PixelFloat::kThird, 0.33333334f);
    EXPECT_EQ(PixelFloat::kSelfRestore, 0.5f);
    EXPECT_EQ(PixelFloat::kThreeQuarters, 0.75f);
    EXPECT_EQ(PixelFloat::kSixth, 0.16666667f);
}

TEST(SettingScale, SixteenBit) {
    // Each value is v * 32768 / 255 with the fraction dropped, so 10 gives 1285.
    const std::pair<int32_t, int32_t> cases[] = {{0, 0}, {1, 128}, {10, 1285}, {128, 16448}, {255, 32768}};
    for (auto [v, expected] : cases) EXPECT_EQ(Pixel16::ScaleSetting(v), expected) << v;
    EXPECT_EQ(Pixel8::ScaleSetting(10), 10);
    EXPECT_EQ(PixelFloat::ScaleSetting(255), 1.0f);
    EXPECT_EQ(PixelFloat::ScaleSetting(10), 10.0f / 255.0f);
}

}  // namespace
}  // namespace lunsen
