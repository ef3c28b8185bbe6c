// The passes one at a time on small pictures and hand-set maps, with the
// worked weights of each: run ramps, thin lines, the diagonal walkers, the
// corner restores, the step-10 choice, step-corner restores and edge ends.
// Expected pixels are the depth's blend of the known pixels at the known
// weights, so each test pins where a pass blends, from where, and how much.
#include <gtest/gtest.h>

#include "engine/corners.h"
#include "engine/diagonals.h"
#include "engine/enclosed.h"
#include "engine/pipeline.h"
#include "engine/run_passes.h"
#include "pass_rig.h"
#include "tests/engine_map/run_measure_names.h"

namespace lunsen::test {
namespace {

template <class Px>
typename Px::Pixel Blended(typename Px::Pixel d, const typename Px::Pixel& s, typename Px::Weight w) {
    Px::Blend(d, s, w);
    return d;
}

// Weights that differ between the integer and the float depths.
template <class Px>
struct Worked;
template <>
struct Worked<Pixel8> {
    static constexpr int32_t kHalfRampI3[] = {24576, 8193, 0};
    static constexpr int kHalfRampI3Pixels = 3;
};
template <>
struct Worked<Pixel16> : Worked<Pixel8> {};
template <>
struct Worked<PixelFloat> {
    static constexpr float kHalfRampI3[] = {0.375f, 0.125f, 0.0f};
    static constexpr int kHalfRampI3Pixels = 2;  // the float ramp ends after two
};

template <class Px>
class Passes : public testing::Test {};
using Depths = testing::Types<Pixel8, Pixel16, PixelFloat>;
TYPED_TEST_SUITE(Passes, Depths);

// A bump four pixels wide on a dark area's top edge. At its right step
// RunLeft gives 3, so does the far end, J = 50 at Softness 70.
const std::vector<std::string> kBump{
    "..........",
    "...####...",
    "##########",
    "##########",
};

TYPED_TEST(Passes, LeftRunRampsTheBumpsRightPixels) {
    using Px = TypeParam;
    PassRig<Px> rig(kBump, Ground());
    const auto& f = rig.frame();
    ASSERT_TRUE(Has(f.map, 6, 1, EdgeRight));
    const MeasuredRun run = MeasureLeftRun(6, 1, 70, f.map);
    ASSERT_EQ(run.length, 3);
    ASSERT_EQ(run.softness, 50);

    const auto before = rig.Output();
    PixelState state;
    LeftRunPass(f, 6, 1, state);
    EXPECT_TRUE(state.leftHandled);
    EXPECT_FALSE(state.thinApplied);
    auto expected = before;
    const auto light = rig.In(7, 1);
    for (int i = 0; i < Worked<Px>::kHalfRampI3Pixels; ++i)
        expected[1 * 10 + 6 - i] = Blended<Px>(before[1 * 10 + 6 - i], light, Worked<Px>::kHalfRampI3[i]);
    EXPECT_EQ(rig.Output(), expected);
}

TYPED_TEST(Passes, RightRunRampsFromTheLeftStep) {
    using Px = TypeParam;
    PassRig<Px> rig(kBump, Ground());
    const auto& f = rig.frame();
    const auto before = rig.Output();
    PixelState state;
    RightRunPass(f, 2, 1, state);  // the step left of the bump: light | dark
    EXPECT_TRUE(state.rightHandled);
    auto expected = before;
    const auto light = rig.In(2, 1);
    for (int i = 0; i < Worked<Px>::kHalfRampI3Pixels; ++i)
        expected[1 * 10 + 3 + i] = Blended<Px>(before[1 * 10 + 3 + i], light, Worked<Px>::kHalfRampI3[i]);
    EXPECT_EQ(rig.Output(), expected);
}

// A dark line one pixel high and ten long, ending in open ground: at its
// right tip ThinRunLeft counts 9 and gives 7, and a full ramp runs back
// along the line from the tip.
TYPED_TEST(Passes, ThinLineTakesAFullRamp) {
    using Px = TypeParam;
    PassRig<Px> rig({"..............", ".##########...", ".............."}, Ground());
    const auto& f = rig.frame();
    EXPECT_EQ(RunLeft(10, 1, f.map), 0);
    EXPECT_EQ(ThinRunLeft(10, 1, f.map), 7);
    const auto before = rig.Output();
    PixelState state;
    LeftRunPass(f, 10, 1, state);
    EXPECT_TRUE(state.leftHandled);
    EXPECT_TRUE(state.thinApplied);

    auto expected = before;
    auto ramp = Px::FullRamp(70, 7, 0);
    const auto light = rig.In(11, 1);
    for (int c = 10; c >= 0 && !ramp.done; --c) expected[14 + c] = Blended<Px>(before[14 + c], light, NextWeight(ramp));
    EXPECT_EQ(rig.Output(), expected);
}

TYPED_TEST(Passes, RampStopsAtTheBorder) {
    using Px = TypeParam;
    // A step at column 1 with a long run: the ramp reaches column 0 and stops.
    PassRig<Px> rig({"..........", "##........", "##########"}, Ground(), 100);
    const auto& f = rig.frame();
    const auto before = rig.Output();
    BlendRunLeft(f, 1, 1, Px::HalfRamp(142, 5000, 0));
    EXPECT_NE(rig.Out(0, 1), before[10]);
    EXPECT_NE(rig.Out(1, 1), before[11]);
    for (size_t i = 0; i < before.size(); ++i) {
        if (i == 10 || i == 11) continue;
        EXPECT_EQ(rig.Output()[i], before[i]) << i;
    }
}

TYPED_TEST(Passes, TipBlendExchangesAcrossUnhandledSides) {
    using Px = TypeParam;
    PassRig<Px> rig(10, 4, typename Px::Pixel{}, 35);
    rig.In(3, 1) = DepthTraits<typename Px::Pixel>::From8(PF_Pixel{255, 0, 0, 0});
    rig.In(4, 1) = DepthTraits<typename Px::Pixel>::From8(PF_Pixel{255, 255, 255, 255});
    rig.Out(3, 1) = rig.In(3, 1);
    rig.Out(4, 1) = rig.In(4, 1);
    const auto& f = rig.frame();
    const auto tip = Px::TipWeight(35);
    PixelState state;
    state.leftHandled = true;  // only the right side takes the tip
    TipBlend(f, 3, 1, state);
    EXPECT_EQ(rig.Out(4, 1), Blended<Px>(rig.In(4, 1), rig.In(3, 1), tip));
    EXPECT_EQ(rig.Out(3, 1), rig.In(3, 1));
    state = PixelState{};
    rig.Out(4, 1) = rig.In(4, 1);
    TipBlend(f, 3, 1, state);
    EXPECT_EQ(rig.Out(4, 1), Blended<Px>(rig.In(4, 1), rig.In(3, 1), tip));
    EXPECT_EQ(rig.Out(3, 1), Blended<Px>(rig.In(3, 1), rig.In(4, 1), tip));

    // A diagonal boundary crossing the step blocks it.
    rig.Out(3, 1) = rig.In(3, 1);
    rig.Out(4, 1) = rig.In(4, 1);
    rig.AddFlag(3, 0, EdgeDiagUp);
    rig.AddFlag(3, 1, EdgeDiagDown);
    TipBlend(f, 3, 1, PixelState{});
    EXPECT_EQ(rig.Out(3, 1), rig.In(3, 1));
    EXPECT_EQ(rig.Out(4, 1), rig.In(4, 1));
}

// A vertical boundary two rows long at columns 2 | 3 (rows 5 and 6) that
// continues up and to the right as a 45-degree staircase of three moves.
const std::vector<std::string> kStairUp{
    "..........", "..........", "######....", "#####.....", "####......", "###.......", "###.......", "###.......",
};

TEST(Diagonals8, ThreeMoveStaircaseAtSoftnessSeventy) {
    PassRig<Pixel8> rig(kStairUp, Ground());
    const auto& f = rig.frame();
    ASSERT_TRUE(Has(f.map, 2, 5, EdgeRight) && Has(f.map, 2, 6, EdgeRight));
    // Mark the stair pixels in the output, so that the self-restore shows.
    for (auto [c, r] : {std::pair{3, 4}, std::pair{4, 3}, std::pair{3, 5}, std::pair{4, 4}})
        rig.Out(c, r) = PF_Pixel{255, 128, 128, 128};
    const auto before = rig.Output();
    EXPECT_TRUE(DiagonalWalk<kVDiagTopRight>(f, 2, 5));
    auto expected = before;
    auto at = [](int c, int r) { return static_cast<size_t>(r) * 10 + c; };
    // pass 15603: first weights 14043 then 1248 (the last), second 24966, 9363.
    expected[at(3, 5)] = Blended<Pixel8>(before[at(3, 5)], rig.In(3, 4), 14043);
    expected[at(3, 4)] = Blended<Pixel8>(before[at(3, 4)], rig.In(3, 4), 24966);
    expected[at(4, 4)] = Blended<Pixel8>(before[at(4, 4)], rig.In(4, 3), 1248);
    expected[at(4, 3)] = Blended<Pixel8>(before[at(4, 3)], rig.In(4, 3), 9363);
    EXPECT_EQ(rig.Output(), expected);
}

TEST(Diagonals8, OneMoveIsNoStaircase) {
    PassRig<Pixel8> rig({"..........", "..........", "..........", "..........", "####......", "###.......",
                         "###.......", "###......."},
                        Ground());
    const auto before = rig.Output();
    EXPECT_FALSE(DiagonalWalk<kVDiagTopRight>(rig.frame(), 2, 5));
    EXPECT_EQ(rig.Output(), before);
}

TEST(Diagonals8, TwoMovesAtSoftnessHundred) {
    PassRig<Pixel8> rig({"..........", "..........", "..........", "#####.....", "####......", "###.......",
                         "###.......", "###......."},
                        Ground(), 100);
    const auto& f = rig.frame();
    for (auto [c, r] : {std::pair{3, 4}, std::pair{4, 3}}) rig.Out(c, r) = PF_Pixel{255, 128, 128, 128};
    const auto before = rig.Output();
    EXPECT_TRUE(DiagonalWalk<kVDiagTopRight>(f, 2, 5));
    auto expected = before;
    auto at = [](int c, int r) { return static_cast<size_t>(r) * 10 + c; };
    // n = 2, pass 16383: 13653 and 24576, then 910 (the last) and 8193.
    expected[at(3, 5)] = Blended<Pixel8>(before[at(3, 5)], rig.In(3, 4), 13653);
    expected[at(3, 4)] = Blended<Pixel8>(before[at(3, 4)], rig.In(3, 4), 24576);
    expected[at(4, 4)] = Blended<Pixel8>(before[at(4, 4)], rig.In(4, 3), 910);
    expected[at(4, 3)] = Blended<Pixel8>(before[at(4, 3)], rig.In(4, 3), 8193);
    EXPECT_EQ(rig.Output(), expected);
}

TEST(DiagonalsFloat, TwoMovesAtSoftnessHundred) {
    PassRig<PixelFloat> rig({"..........", "..........", "..........", "#####.....", "####......", "###.......",
                             "###.......", "###......."},
                            Ground(), 100);
    const auto& f = rig.frame();
    const auto before = rig.Output();
    EXPECT_TRUE(DiagonalWalk<kVDiagTopRight>(f, 2, 5));
    auto expected = before;
    auto at = [](int c, int r) { return static_cast<size_t>(r) * 10 + c; };
    expected[at(3, 5)] = Blended<PixelFloat>(before[at(3, 5)], rig.In(3, 4), 0.20833334f);
    expected[at(3, 4)] = Blended<PixelFloat>(before[at(3, 4)], rig.In(3, 4), 0.375f);
    expected[at(4, 4)] = Blended<PixelFloat>(before[at(4, 4)], rig.In(4, 3), 0.013888892f);
    expected[at(4, 3)] = Blended<PixelFloat>(before[at(4, 3)], rig.In(4, 3), 0.125f);
    EXPECT_EQ(rig.Output(), expected);
}

// Softness above 100 would run the first ramp past the staircase; the loop
// stops after the n cells walked.
TEST(Diagonals8, LoopBoundedByTheMovesWalked) {
    PassRig<Pixel8> rig(kStairUp, Ground(), 1000);
    const auto before = rig.Output();
    EXPECT_TRUE(DiagonalWalk<kVDiagTopRight>(rig.frame(), 2, 5));
    int changed = 0;
    for (size_t i = 0; i < before.size(); ++i) changed += !(rig.Output()[i] == before[i]);
    auto at = [](int c, int r) { return static_cast<size_t>(r) * 10 + c; };
    EXPECT_EQ(rig.Output()[at(6, 2)], before[at(6, 2)]);  // beyond the third stair cell
    EXPECT_EQ(rig.Output()[at(6, 1)], before[at(6, 1)]);
    EXPECT_LE(changed, 6);
}

// A two-row boundary (columns 3 | 4, rows 3 and 4) with a staircase leaving
// each end: both walkers blend, so VerticalEdgeDiagonals reports it and the
// pipeline gives this step no TipBlend.
const std::vector<std::string> kStairBothEnds{
    "..........", "######....", "#####.....", "####......", "####......", "###.......", "##........", "#.........",
};

TYPED_TEST(Passes, StaircasesAtBothEnds) {
    using Px = TypeParam;
    {
        PassRig<Px> rig(kStairBothEnds, Ground());
        EXPECT_TRUE(DiagonalWalk<kVDiagTopRight>(rig.frame(), 3, 3));
    }
    {
        PassRig<Px> rig(kStairBothEnds, Ground());
        EXPECT_TRUE(DiagonalWalk<kVDiagBottomLeft>(rig.frame(), 3, 3));
        EXPECT_FALSE(DiagonalWalk<kVDiagTopLeft>(rig.frame(), 3, 3));
        EXPECT_FALSE(DiagonalWalk<kVDiagBottomRight>(rig.frame(), 3, 3));
    }
    PassRig<Px> rig(kStairBothEnds, Ground());
    EXPECT_TRUE(VerticalEdgeDiagonals(rig.frame(), 3, 3));
}

TYPED_TEST(Passes, RestoreOfAnUntouchedPixelChangesNothing) {
    using Px = TypeParam;
    PassRig<Px> rig(kBump, Ground());
    const auto before = rig.Output();
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 10; ++x) {
            rig.frame().Restore(x, y, Px::kHalf);
            rig.frame().Restore(x, y, Px::kThreeQuarters);
        }
    }
    EXPECT_EQ(rig.Output(), before);
}

// ---- corner restores, on hand-set maps -------------------------------------

struct FlagSpec {
    int dx, dy;
    uint8_t flag;
};
struct CornerCase {
    const char* name;
    int pass;  // 0 right, 1 down, 2 both
    std::vector<FlagSpec> set;
    int tx, ty;
};
void PrintTo(const CornerCase& c, std::ostream* os) { *os << c.name; }

constexpr uint8_t R = EdgeRight, D = EdgeDown;

class CornerRestores : public testing::TestWithParam<CornerCase> {};

// Each pattern, its set flags placed by hand around (5, 5): the target moves
// halfway back to its source; with any one set flag missing nothing happens.
TEST_P(CornerRestores, RestoreTheirTargetOnlyWhenComplete) {
    const CornerCase& c = GetParam();
    const PF_Pixel source{255, 200, 100, 0}, dirty{255, 0, 0, 200};
    for (size_t missing = 0; missing <= c.set.size(); ++missing) {
        PassRig<Pixel8> rig(12, 12, source);
        for (size_t i = 0; i < c.set.size(); ++i)
            if (i != missing) rig.AddFlag(5 + c.set[i].dx, 5 + c.set[i].dy, c.set[i].flag);
        rig.Out(5 + c.tx, 5 + c.ty) = dirty;
        const auto before = rig.Output();
        switch (c.pass) {
        case 0: RightCornerRestore(rig.frame(), 5, 5); break;
        case 1: DownCornerRestore(rig.frame(), 5, 5); break;
        default: BothCornerRestore(rig.frame(), 5, 5); break;
        }
        auto expected = before;
        if (missing == c.set.size()) expected[(5 + c.ty) * 12 + 5 + c.tx] = Blended<Pixel8>(dirty, source, 0x7fff);
        EXPECT_EQ(rig.Output(), expected) << "without set flag " << missing;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, CornerRestores,
    testing::Values(
        CornerCase{"Right1",
                   0,
                   {{0, -1, D}, {-1, -1, D}, {-1, 0, D}, {-2, 0, R}, {-2, -1, D}, {-2, -1, R}, {-2, -2, D}},
                   -1,
                   0},
        CornerCase{
            "Right2", 0, {{-1, 0, R}, {0, -1, D}, {0, -1, R}, {1, -1, D}, {1, -1, R}, {0, -2, R}, {1, -3, R}}, 1, -1},
        CornerCase{"Right3",
                   0,
                   {{-1, 0, R}, {0, -1, D}, {-1, -1, R}, {-1, -1, D}, {-2, -1, R}, {-1, -2, R}, {-1, -3, D}},
                   -1,
                   -1},
        CornerCase{"Down1", 1, {{0, -1, D}, {0, -1, R}, {1, -1, D}, {1, -2, D}, {-1, -1, D}, {-2, 0, R}}, 0, 0},
        CornerCase{"Down2",
                   1,
                   {{-1, 0, R}, {0, -1, D}, {-1, -1, D}, {-1, -1, R}, {-1, -2, D}, {-2, -1, D}, {-3, -1, R}},
                   -1,
                   -1},
        CornerCase{"Down3",
                   1,
                   {{-1, 0, R}, {-1, -1, R}, {0, -1, R}, {0, -2, D}, {-1, -2, R}, {-1, -2, D}, {-2, -2, R}},
                   0,
                   -1},
        CornerCase{"Both1", 2, {{0, -1, R}, {0, -1, D}, {1, -1, D}, {1, -2, D}, {2, -1, R}, {2, -1, D}}, 1, -1},
        CornerCase{"Both2", 2, {{0, -1, R}, {0, -2, R}, {-1, -1, R}, {0, -2, D}, {1, -2, D}, {1, -2, R}}, 0, -1}),
    [](const testing::TestParamInfo<CornerCase>& info) { return info.param.name; });

TEST(CornerRestores, AClearFlagThatIsSetStopsThePattern) {
    // Right pattern 1 with DD(x, y) set.
    PassRig<Pixel8> rig(12, 12, PF_Pixel{255, 200, 100, 0});
    for (FlagSpec s : {FlagSpec{0, -1, D}, {-1, -1, D}, {-1, 0, D}, {-2, 0, R}, {-2, -1, D}, {-2, -1, R}, {-2, -2, D}})
        rig.AddFlag(5 + s.dx, 5 + s.dy, s.flag);
    rig.AddFlag(5, 5, EdgeDiagDown);
    rig.Out(4, 5) = PF_Pixel{255, 0, 0, 200};
    const auto before = rig.Output();
    RightCornerRestore(rig.frame(), 5, 5);
    EXPECT_EQ(rig.Output(), before);
}

TEST(CornerRestores, RowsAboveTheImageReadAsClear) {
    // Right pattern 2 at y = 1 needs R(x + 1, y - 3), two rows above the map.
    PassRig<Pixel8> rig(8, 4, PF_Pixel{255, 200, 100, 0});
    for (FlagSpec s : {FlagSpec{-1, 0, R}, {0, -1, D}, {0, -1, R}, {1, -1, D}, {1, -1, R}})
        rig.AddFlag(3 + s.dx, 1 + s.dy, s.flag);
    rig.Out(4, 0) = PF_Pixel{255, 0, 0, 200};
    const auto before = rig.Output();
    RightCornerRestore(rig.frame(), 3, 1);
    EXPECT_EQ(rig.Output(), before);
}

// ---- pass 10 and 11 -----------------------------------------------------------

struct ChoiceCase {
    const char* name;
    uint8_t left, right, top, bottom;  // the four sides
    uint8_t ul, ur, ll, lr;            // diagonal neighbours that differ
    bool average;
};
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }
class AverageChoice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(AverageChoice, Decides) {
    const ChoiceCase& c = GetParam();
    PassRig<Pixel8> rig(8, 8, PF_Pixel{255, 1, 2, 3});
    const int x = 3, y = 3;
    if (c.left) rig.AddFlag(x - 1, y, EdgeRight);
    if (c.right) rig.AddFlag(x, y, EdgeRight);
    if (c.top) rig.AddFlag(x, y - 1, EdgeDown);
    if (c.bottom) rig.AddFlag(x, y, EdgeDown);
    if (c.ul) rig.AddFlag(x - 1, y - 1, EdgeDiagDown);
    if (c.ur) rig.AddFlag(x, y - 1, EdgeDiagUp);
    if (c.ll) rig.AddFlag(x - 1, y, EdgeDiagUp);
    if (c.lr) rig.AddFlag(x, y, EdgeDiagDown);
    EXPECT_EQ(QualifiesForAverage(rig.frame(), x, y), c.average);
}

INSTANTIATE_TEST_SUITE_P(Cases, AverageChoice,
                         testing::Values(ChoiceCase{"FourSidesAllDiagonals", 1, 1, 1, 1, 1, 1, 1, 1, true},
                                         ChoiceCase{"FourSidesOneOfEachPair", 1, 1, 1, 1, 1, 0, 1, 0, true},
                                         ChoiceCase{"FourSidesOnlyFallingPair", 1, 1, 1, 1, 1, 0, 0, 1, false},
                                         ChoiceCase{"FourSidesNoDiagonal", 1, 1, 1, 1, 0, 0, 0, 0, false},
                                         ChoiceCase{"OpenBottomUpperPair", 1, 1, 1, 0, 1, 1, 0, 0, true},
                                         ChoiceCase{"OpenBottomAllFour", 1, 1, 1, 0, 1, 1, 1, 1, false},
                                         ChoiceCase{"OpenBottomOneUpper", 1, 1, 1, 0, 1, 0, 0, 0, false},
                                         ChoiceCase{"OpenTopLowerPair", 1, 1, 0, 1, 0, 0, 1, 1, true},
                                         ChoiceCase{"OpenLeftRightPair", 0, 1, 1, 1, 0, 1, 0, 1, true},
                                         ChoiceCase{"OpenRightLeftPair", 1, 0, 1, 1, 1, 0, 1, 0, true},
                                         ChoiceCase{"OpenRightWrongPair", 1, 0, 1, 1, 0, 1, 0, 1, false},
                                         ChoiceCase{"TwoSides", 1, 1, 0, 0, 1, 1, 1, 1, false}),
                         [](const testing::TestParamInfo<ChoiceCase>& info) { return info.param.name; });

// A one-pixel bump on a straight boundary is averaged with its neighbours.
TEST(EnclosedPixel, BumpIsAveraged) {
    PassRig<Pixel8> rig({".......", "...#...", "#######", "#######"}, Ground());
    ASSERT_TRUE(QualifiesForAverage(rig.frame(), 3, 1));
}

TEST(StepCornerRestore, ArrangementOneNeedsRowThree) {
    for (int y : {2, 3}) {
        PassRig<Pixel8> rig(10, 8, PF_Pixel{255, 200, 100, 0});
        const int x = 2;
        rig.AddFlag(x, y, EdgeRight);
        rig.AddFlag(x + 1, y - 2, EdgeDown);
        rig.AddFlag(x + 2, y - 2, EdgeDown);
        rig.AddFlag(x, y - 1, EdgeRight);
        const PF_Pixel dirty{255, 0, 0, 200};
        rig.Out(x + 1, y - 1) = dirty;
        StepCornerRestore(rig.frame(), x, y, rig.Cell(x, y));
        EXPECT_EQ(rig.Out(x + 1, y - 1), y > 2 ? Blended<Pixel8>(dirty, rig.In(x + 1, y - 1), 0xbfff) : dirty) << y;
    }
}

TEST(StepCornerRestore, ColumnZeroIsNeverRestored) {
    // Arrangement 4 (EdgeDown only) targets the pixel itself.
    for (int x : {0, 1}) {
        PassRig<Pixel8> rig(6, 6, PF_Pixel{255, 200, 100, 0});
        const int y = 2;
        rig.AddFlag(x, y, EdgeDown);
        rig.AddFlag(x - 1, y - 1, EdgeRight);
        rig.AddFlag(x - 1, y, EdgeRight);
        rig.AddFlag(x + 1, y, EdgeDown);
        const PF_Pixel dirty{255, 0, 0, 200};
        rig.Out(x, y) = dirty;
        StepCornerRestore(rig.frame(), x, y, rig.Cell(x, y));
        // At x = 0 the flags left of column 0 cannot be set; the map's guard
        // column stays clear, so nothing matches, and column 0 is skipped anyway.
        EXPECT_EQ(rig.Out(x, y), x == 0 ? dirty : Blended<Pixel8>(dirty, rig.In(x, y), 0xbfff)) << x;
    }
}

TEST(StepCornerRestore, ColumnZeroTargetOfArrangementTwo) {
    PassRig<Pixel8> rig(6, 6, PF_Pixel{255, 200, 100, 0});
    // Arrangement 2 at x = 0: D(x-1, y-1) lies in the guard column, so set the
    // rest and check the pixel stays (the target is column 0 either way).
    rig.AddFlag(0, 2, EdgeRight);
    rig.AddFlag(0, 1, EdgeDown);
    rig.AddFlag(0, 3, EdgeRight);
    const PF_Pixel dirty{255, 0, 0, 200};
    rig.Out(0, 2) = dirty;
    StepCornerRestore(rig.frame(), 0, 2, rig.Cell(0, 2));
    EXPECT_EQ(rig.Out(0, 2), dirty);
}

TYPED_TEST(Passes, EdgeEndBlendsAcrossTheBoundaryAbove) {
    using Px = TypeParam;
    // Dark | light under a row of a third colour spanning both columns.
    PassRig<Px> rig({"#TT.", "##.."}, Ground());
    const auto& f = rig.frame();
    const auto before = rig.Output();
    EdgeEndBlend(f, 1, 1, rig.Cell(1, 1));
    auto expected = before;
    expected[1] = Blended<Px>(before[1], rig.In(1, 1), Px::kSixth);
    expected[2] = Blended<Px>(before[2], rig.In(2, 1), Px::kSixth);
    EXPECT_EQ(rig.Output(), expected);

    // The diagonal flag beside it blocks the first blend.
    PassRig<Px> blocked({"TTT.", "##.."}, Ground());
    const auto start = blocked.Output();
    EdgeEndBlend(blocked.frame(), 1, 1, blocked.Cell(1, 1));
    auto expectedBlocked = start;
    expectedBlocked[2] = Blended<Px>(start[2], blocked.In(2, 1), Px::kSixth);
    EXPECT_EQ(blocked.Output(), expectedBlocked);
}

// ---- keyed sources ------------------------------------------------------------

TEST(KeyedPasses, RemovedNeighbourPullsTheAverageDown) {
    const std::map<char, PF_Pixel> palette{{'.', {255, 255, 255, 255}}, {'#', {255, 0, 0, 0}}, {'k', {255, 0, 255, 0}}};
    const auto rule = MakeKeyRule<Pixel8, KeyMode::Key>(0, 255, 0, 0);
    PassRig<Pixel8, KeyMode::Key> rig({".....", "..k..", ".k#..", ".....", "....."}, palette, 70, 0, 10, rule);
    const auto& f = rig.frame();
    EXPECT_EQ(f.Source(2, 1).alpha, 0);
    EXPECT_EQ(f.Source(1, 2).alpha, 0);
    EXPECT_EQ(f.Source(3, 2).alpha, 255);
    PF_Pixel expected = rig.Out(2, 2);
    const PF_Pixel white{255, 255, 255, 255}, gone{0, 0, 255, 0};
    const PF_Pixel n[4] = {gone, white, gone, white};
    Pixel8::AverageEnclosed(expected, n, 4, Pixel8::HalfSoftWeight(70));
    AverageEnclosedPixel(f, 2, 2);
    EXPECT_EQ(rig.Out(2, 2), expected);
    EXPECT_LT(expected.alpha, 255);
}

}  // namespace
}  // namespace lunsen::test
