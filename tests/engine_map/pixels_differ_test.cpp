// The difference tests of the three depths: thresholds at the exact sum and
// one above, transparency, and the float rules (signed sums, NaN, signed
// zero alpha, bitwise equality). Every case is checked in both orders, since
// each test must be symmetric.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/edge_sweep.h"

namespace lunsen {
namespace {

// Pins down when two pixels count as different at 8 bits, 16 bits and float: in general the
// channel differences are added up and must exceed the threshold, with separate rules for zero
// alpha. Tables of named cases feed one parameterised body per depth, which asks the function
// under test in both orders. Plain tests cover the lookup table, bitwise equal float pixels and
// the 16-bit channels one at a time. The tests share no mutable state, so they can run in any
// order.
TEST(DifferenceTable, HoldsAbsoluteDifferenceAround255) {
    // Two byte values differ by -255 to 255, which makes 511 entries with the zero in the middle,
    // at index 255.
    for (int32_t i = 0; i < 511; ++i) EXPECT_EQ(kDifferenceTable[i], std::abs(i - 255)) << i;
    for (int32_t a : {0, 1, 128, 254, 255}) {
        // The bias of 255 keeps the index from going negative: 0 - 255 lands on entry 0 and 255 -
        // 0 on entry 510, the two ends of the table.
        for (int32_t b : {0, 1, 128, 254, 255}) EXPECT_EQ(kDifferenceTable[a - b + 255], std::abs(a - b));
    }
}

// The threshold is inclusive on the alike side. SumEqualsThreshold adds 3 + 3 + 2 + 2 = 10 against
// 10 and expects false; taking alpha down one more, to 251, makes 11 and expects true.
struct Case8 {
    const char* name;
    PF_Pixel a, b;
    int32_t threshold;
    bool differ;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// case type; without it a failure would print the parameter as raw bytes.
void PrintTo(const Case8& c, std::ostream* os) { *os << c.name; }

class PixelsDiffer8 : public testing::TestWithParam<Case8> {};

TEST_P(PixelsDiffer8, AnswersInBothOrders) {
    // Swapping the arguments puts the transparent pixel on either side. TransparentNearSameColour
    // shows what that rule changes: the bytes are only 2 apart, but the opaque pixel's own sum, 2
    // + 90 + 90 + 90 = 272, is what exceeds 10.
    const Case8& c = GetParam();
    EXPECT_EQ(PixelsDiffer(c.a, c.b, c.threshold), c.differ);
    EXPECT_EQ(PixelsDiffer(c.b, c.a, c.threshold), c.differ);
}

// {alpha, red, green, blue}
INSTANTIATE_TEST_SUITE_P(
    Cases, PixelsDiffer8,
    testing::Values(Case8{"SumEqualsThreshold", {255, 100, 100, 100}, {252, 103, 102, 102}, 10, false},
                    Case8{"OneMoreInAlpha", {255, 100, 100, 100}, {251, 103, 102, 102}, 10, true},
                    Case8{"OneMoreInRed", {255, 100, 100, 100}, {252, 104, 102, 102}, 10, true},
                    Case8{"OneMoreInGreen", {255, 100, 100, 100}, {252, 103, 97, 102}, 10, true},
                    Case8{"OneMoreInBlue", {255, 100, 100, 100}, {252, 103, 102, 103}, 10, true},
                    Case8{"WholeRange", {255, 0, 0, 0}, {255, 255, 255, 255}, 764, true},
                    Case8{"WholeRangeAtItsSum", {1, 0, 255, 0}, {255, 255, 0, 255}, 1019, false},
                    Case8{"EqualOpaque", {255, 7, 8, 9}, {255, 7, 8, 9}, 1, false},
                    Case8{"TwoTransparentOfAnyColour", {0, 255, 255, 255}, {0, 0, 0, 0}, 1, false},
                    Case8{"TwoTransparentWhite", {0, 255, 255, 255}, {0, 255, 0, 255}, 0, false},
                    Case8{"TransparentVsOpaqueBlack", {0, 0, 0, 0}, {255, 0, 0, 0}, 254, true},
                    Case8{"TransparentVsOpaqueBlackAt255", {0, 0, 0, 0}, {255, 0, 0, 0}, 255, false},
                    Case8{"TransparentVsAlphaOneAtOne", {0, 0, 0, 0}, {1, 0, 0, 0}, 1, false},
                    Case8{"TransparentVsAlphaOneAtZero", {0, 0, 0, 0}, {1, 0, 0, 0}, 0, true},
                    // The transparent pixel's colour bytes play no part: (0, 90, 90, 90)
                    // counts as (0, 0, 0, 0), and only the other pixel's sum, 13, counts.
                    Case8{"TransparentColourIgnored", {0, 90, 90, 90}, {10, 1, 1, 1}, 12, true},
                    Case8{"TransparentColourIgnoredAtSum", {0, 90, 90, 90}, {10, 1, 1, 1}, 13, false},
                    Case8{"TransparentNearSameColour", {0, 90, 90, 90}, {2, 90, 90, 90}, 10, true}),
    [](const testing::TestParamInfo<Case8>& info) { return info.param.name; });

// The threshold is wider than a channel because the sums outgrow 16 bits: WordsAboveFullScaleAtSum
// reaches 65534 + 3 * 65535 = 262139.
struct Case16 {
    const char* name;
    PF_Pixel16 a, b;
    int32_t threshold;
    bool differ;
};
void PrintTo(const Case16& c, std::ostream* os) { *os << c.name; }

// The suffix matters: a fixture named exactly like the function would hide it inside the test
// bodies, and the plain TEST further down already uses PixelsDiffer16 as its suite name, which
// GoogleTest does not let two fixture classes share.
class PixelsDiffer16Test : public testing::TestWithParam<Case16> {};

TEST_P(PixelsDiffer16Test, AnswersInBothOrders) {
    // The split cases mix rising and falling channels, so differences that cancelled would be
    // noticed: 300 + 300 + 300 + 386 = 1286 differs at 1285, while a last step of 385 gives
    // exactly 1285 and does not.
    const Case16& c = GetParam();
    EXPECT_EQ(PixelsDiffer16(c.a, c.b, c.threshold), c.differ);
    EXPECT_EQ(PixelsDiffer16(c.b, c.a, c.threshold), c.differ);
}

// ColorThreshold 10 is 1285 on the 16-bit scale.
INSTANTIATE_TEST_SUITE_P(
    Cases, PixelsDiffer16Test,
    testing::Values(
        Case16{"SumEquals1285", {32768, 1000, 1000, 1000}, {32768, 2285, 1000, 1000}, 1285, false},
        Case16{"Sum1286", {32768, 1000, 1000, 1000}, {32768, 2286, 1000, 1000}, 1285, true},
        Case16{"SplitAcrossChannelsBothSigns", {32000, 1000, 2000, 3000}, {32300, 700, 2300, 3386}, 1285, true},
        Case16{"SplitAcrossChannelsAtSum", {32000, 1000, 2000, 3000}, {32300, 700, 2300, 2615}, 1285, false},
        Case16{"FullScale", {32768, 0, 0, 0}, {32768, 32768, 32768, 32768}, 98303, true},
        Case16{"WordsAboveFullScale", {65535, 0, 0, 0}, {1, 65535, 65535, 65535}, 262138, true},
        Case16{"WordsAboveFullScaleAtSum", {65535, 0, 0, 0}, {1, 65535, 65535, 65535}, 262139, false},
        Case16{"EqualOpaque", {32768, 5, 6, 7}, {32768, 5, 6, 7}, 0, false},
        Case16{"TwoTransparent", {0, 32768, 0, 32768}, {0, 0, 32768, 0}, 0, false},
        Case16{"TransparentVsOpaqueBlack", {0, 0, 0, 0}, {32768, 0, 0, 0}, 32767, true},
        Case16{"TransparentVsOpaqueBlackAtFull", {0, 9, 9, 9}, {32768, 0, 0, 0}, 32768, false},
        Case16{"TransparentVsAlpha128At128", {0, 0, 0, 0}, {128, 0, 0, 0}, 128, false}),
    [](const testing::TestParamInfo<Case16>& info) { return info.param.name; });

struct CaseFloat {
    const char* name;
    PF_PixelFloat a, b;
    float threshold;
    bool differ;
};
void PrintTo(const CaseFloat& c, std::ostream* os) { *os << c.name; }

class PixelsDifferFloatTest : public testing::TestWithParam<CaseFloat> {};

TEST_P(PixelsDifferFloatTest, AnswersInBothOrders) {
    const CaseFloat& c = GetParam();
    EXPECT_EQ(PixelsDifferFloat(c.a, c.b, c.threshold), c.differ);
    EXPECT_EQ(PixelsDifferFloat(c.b, c.a, c.threshold), c.differ);
}

// Threshold 10 on the scale where 255 becomes 1.0, about 0.0392.
constexpr float kT = 10.0f / 255.0f;
// A comparison with NaN is false, so a sum that has become NaN is not above the threshold and the
// NaN cases expect no difference.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Infinity minus infinity is NaN and so expects false, whereas infinity minus a finite value stays
// infinite and expects true.
constexpr float kInf = std::numeric_limits<float>::infinity();

// Cases that sit exactly on the threshold use 0.25, which binary floats hold without rounding. In
// TransparentSumOrder the expected order leaves 0.03 + 0.03 = 0.06, above kT; starting from alpha,
// the first 0.03 would vanish beside 1e8 and the remaining 0.03 would fall below kT.
INSTANTIATE_TEST_SUITE_P(
    Cases, PixelsDifferFloatTest,
    testing::Values(
        // {alpha, red, green, blue}
        CaseFloat{"SumEqualsThreshold", {1.0f, 0.5f, 0.5f, 0.5f}, {1.0f, 0.5f + 0.25f, 0.5f, 0.5f}, 0.25f, false},
        CaseFloat{"SumAboveThreshold", {1.0f, 0.5f, 0.5f, 0.5f}, {0.875f, 0.5f + 0.25f, 0.5f, 0.5f}, 0.25f, true},
        CaseFloat{"OverRangeChannels", {1.0f, 3.0f, -2.0f, 0.0f}, {1.0f, 3.0f, -2.0f, 0.0f + 2 * kT}, kT, true},
        // Transparent against an opaque pixel: the channels' signed sum counts.
        // Here it is 0 (0.5 - 0.25 - 0.25), though the magnitudes add up to 1.
        CaseFloat{"TransparentVsNegativeChannels", {0.0f, 0.0f, 0.0f, 0.0f}, {0.5f, -0.25f, -0.25f, 0.0f}, kT, false},
        CaseFloat{"TransparentVsSignedSumAbove", {0.0f, 0.0f, 0.0f, 0.0f}, {0.5f, -0.25f, -0.125f, 0.0f}, kT, true},
        // The sum runs green, red, blue, alpha: 1e8 - 1e8 cancels first and the
        // two small channels survive. Starting from alpha they would be lost.
        CaseFloat{"TransparentSumOrder", {0.0f, 0.0f, 0.0f, 0.0f}, {0.03f, -1e8f, 1e8f, 0.03f}, kT, true},
        CaseFloat{"TwoTransparent", {0.0f, 1.0f, 1.0f, 1.0f}, {0.0f, -5.0f, 0.0f, 0.0f}, kT, false},
        CaseFloat{"PlusAndMinusZeroAlphaTransparent", {-0.0f, 1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, kT, false},
        CaseFloat{"MinusZeroAlphaVsOpaque", {-0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}, kT, true},
        CaseFloat{"TinyAlphaIsOpaque", {1e-9f, 0.5f, 0.5f, 0.5f}, {0.0f, 0.5f, 0.5f, 0.5f}, kT, true},
        CaseFloat{
            "TinyAlphaPairsCompareColour", {1e-9f, 0.5f, 0.5f, 0.5f}, {1e-9f, 0.5f, 0.5f, 0.5f + kT}, 2 * kT, false},
        CaseFloat{"NaNRed", {1.0f, 0.0f, 0.0f, 0.0f}, {1.0f, kNaN, 1.0f, 1.0f}, kT, false},
        CaseFloat{"NaNBlueVsTransparent", {0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, kNaN}, kT, false},
        CaseFloat{"NaNAlphaIsNotTransparent", {0.0f, 0.0f, 0.0f, 0.0f}, {kNaN, 1.0f, 1.0f, 1.0f}, kT, false},
        CaseFloat{"InfinitiesCancelToNaN", {1.0f, kInf, 0.0f, 0.0f}, {1.0f, kInf, 1.0f, 0.0f}, kT, false},
        CaseFloat{"InfinityAgainstFinite", {1.0f, kInf, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}, kT, true}),
    [](const testing::TestParamInfo<CaseFloat>& info) { return info.param.name; });

TEST(PixelsDifferFloat, BitwiseEqualPixelsNeverDiffer) {
    const PF_PixelFloat p{1.0f, kNaN, 2.0f, -3.0f};
    EXPECT_FALSE(PixelsDifferFloat(p, p, kT));
    // Even below zero, where the general rule alone would find a difference.
    const PF_PixelFloat q{0.5f, 0.25f, 0.125f, 1.0f};
    EXPECT_FALSE(PixelsDifferFloat(q, q, -1.0f));
    const PF_PixelFloat r{0.5f, 0.25f, 0.125f, 0.875f};
    // Only blue differs, by 0.125, and that is above -1. This shows that the false result for q
    // against itself comes from equality and not from the negative threshold.
    EXPECT_TRUE(PixelsDifferFloat(q, r, -1.0f));
}

TEST(PixelsDiffer16, ThresholdOneAboveFromEitherSide) {
    // Every channel on its own, with the larger value on either side, so the
    // branch-free absolute difference is checked for both signs.
    const PF_Pixel16 base{20000, 20000, 20000, 20000};
    for (int channel = 0; channel < 4; ++channel) {
        for (int sign : {-1, 1}) {
            // One delta sits on the threshold and the other one above it. Both keep 20000 + sign *
            // delta between 18714 and 21286, so the cast to an unsigned word cannot wrap.
            for (int32_t delta : {1285, 1286}) {
                // A fresh copy each round keeps the other three channels equal to base, so the sum
                // is exactly delta.
                PF_Pixel16 other = base;
                A_u_short* words[] = {&other.alpha, &other.red, &other.green, &other.blue};
                *words[channel] = static_cast<A_u_short>(20000 + sign * delta);
                EXPECT_EQ(PixelsDiffer16(base, other, 1285), delta == 1286)
                    << "channel " << channel << " sign " << sign;
            }
        }
    }
}

}  // namespace
}  // namespace lunsen
