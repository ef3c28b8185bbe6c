// Run measures on drawn pictures: the stair shapes with known answers, the
// thin-line forms, the 2 x 2 island and its softness shares, and runs that
// reach the image border.
#include <gtest/gtest.h>

#include "picture_map.h"
#include "tests/engine_map/run_measure_names.h"

namespace lunsen {

// For comparing and printing whole results.
bool operator==(const MeasuredRun& a, const MeasuredRun& b) { return a.length == b.length && a.softness == b.softness; }
void PrintTo(const MeasuredRun& r, std::ostream* os) {
    *os << "{length " << r.length << ", softness " << r.softness << "}";
}

namespace test {
namespace {

using Rows = std::vector<std::string>;

Rows Transposed(const Rows& rows) {
    Rows out(rows.at(0).size(), std::string(rows.size(), ' '));
    for (size_t y = 0; y < rows.size(); ++y) {
        for (size_t x = 0; x < rows[y].size(); ++x) out[x][y] = rows[y][x];
    }
    return out;
}

// '.' light ground, '#' dark, 'o' a third colour unlike both.
Palette ThreeColours() {
    Palette p = LightDark();
    p['o'] = PF_Pixel{255, 120, 200, 20};
    return p;
}

// A dark area whose top edge is raised by one row over columns 3..6: a bump
// closed by a step at each end. Both ends measure 3, so the softness is
// S * 100 / 140.
const Rows kBump = {
    "..........",
    "...####...",
    "##########",
    "##########",
};

TEST(RunLeft, BumpFromItsRightStep) {
    const SweptPicture p(kBump);
    ASSERT_TRUE(p.Cell(6, 1) & EdgeRight);
    EXPECT_EQ(RunLeft(6, 1, p.Map()), 3);
    EXPECT_EQ(RunRight(2, 1, p.Map()), 3);  // the far end, at the bump's left step
    EXPECT_EQ(MeasureLeftRun(6, 1, 70, p.Map()), (MeasuredRun{3, 50}));
    EXPECT_EQ(MeasureLeftRun(6, 1, 100, p.Map()), (MeasuredRun{3, 71}));
    EXPECT_EQ(MeasureRightRun(2, 1, 70, p.Map()), (MeasuredRun{3, 50}));
}

TEST(RunUp, BumpOnItsSide) {
    // The same bump turned on its side: the up and down runs are the left and
    // right runs of the transposed map.
    const SweptPicture p(Transposed(kBump));
    ASSERT_TRUE(p.Cell(1, 6) & EdgeDown);
    EXPECT_EQ(RunUp(1, 6, p.Map()), 3);
    EXPECT_EQ(RunDown(1, 2, p.Map()), 3);
    EXPECT_EQ(MeasureUpRun(1, 6, 70, p.Map()), (MeasuredRun{3, 50}));
    EXPECT_EQ(MeasureDownRun(1, 2, 70, p.Map()), (MeasuredRun{3, 50}));
}

// Each row dark four columns further than the row above. A run ends where the
// row above has its own step; from there nothing runs back, so O = 0 and the
// softness is S itself.
const Rows kStaircase = {
    "................", "####............", "########........", "############....", "################",
};

TEST(RunLeft, StaircaseOfFourPixelSteps) {
    const SweptPicture p(kStaircase);
    for (int32_t step : {7, 11}) {
        const int32_t y = (step + 1) / 4;
        ASSERT_TRUE(p.Cell(step, y) & EdgeRight);
        EXPECT_EQ(RunLeft(step, y, p.Map()), 3) << step;
        EXPECT_EQ(RunRight(step - 4, y, p.Map()), 0) << step;
        EXPECT_EQ(MeasureLeftRun(step, y, 70, p.Map()), (MeasuredRun{3, 70})) << step;
    }
}

TEST(RunUp, StaircaseOnItsSide) {
    const SweptPicture p(Transposed(kStaircase));
    EXPECT_EQ(RunUp(2, 7, p.Map()), 3);
    EXPECT_EQ(RunDown(2, 3, p.Map()), 0);
    EXPECT_EQ(MeasureUpRun(2, 7, 70, p.Map()), (MeasuredRun{3, 70}));
}

// The top-right corner of a dark rectangle: its top boundary runs on past 2
// pixels without carrying on below beyond the step, so there is no run, unless
// the rectangle is only 2 or 3 wide.
TEST(RunLeft, TopRightCornerOfRectangle) {
    const struct {
        int32_t width;
        int32_t run;
    } cases[] = {{1, 0}, {2, 1}, {3, 2}, {4, 0}, {5, 0}, {9, 0}};
    for (const auto& c : cases) {
        for (int32_t left : {1, 2, 3, 4}) {  // different places in the groups of four
            Rows picture(6, std::string(16, '.'));
            for (int32_t y = 1; y <= 4; ++y) {
                for (int32_t x = left; x < left + c.width; ++x) picture[y][x] = '#';
            }
            const SweptPicture p(picture);
            const int32_t corner = left + c.width - 1;
            EXPECT_EQ(RunLeft(corner, 1, p.Map()), c.run) << "width " << c.width << " at " << left;
            // The top-left corner, seen from the step left of it.
            EXPECT_EQ(RunRight(left - 1, 1, p.Map()), c.run) << "width " << c.width << " at " << left;
            // And the same on the rectangle's side.
            const SweptPicture q(Transposed(picture));
            EXPECT_EQ(RunUp(1, corner, q.Map()), c.run) << "width " << c.width << " at " << left;
            EXPECT_EQ(RunDown(1, left - 1, q.Map()), c.run) << "width " << c.width << " at " << left;
        }
    }
}

TEST(RunLeft, LonePixelHasNoRun) {
    const SweptPicture p({".....", ".....", "..#..", ".....", "....."});
    EXPECT_EQ(RunLeft(2, 2, p.Map()), 0);
    EXPECT_EQ(RunRight(2, 2, p.Map()), 0);
    EXPECT_EQ(RunRight(1, 2, p.Map()), 0);
    EXPECT_EQ(RunUp(2, 2, p.Map()), 0);
    EXPECT_EQ(RunDown(2, 2, p.Map()), 0);
    EXPECT_EQ(RunDown(2, 1, p.Map()), 0);
    EXPECT_EQ(MeasureLeftRun(2, 2, 70, p.Map()), (MeasuredRun{0, 0}));
}

// A dark line one pixel high in open ground. Up to 3 long the step run covers
// it; from 4 on there is no step run and the thin-line measure counts it,
// compressed beyond 5.
struct LineCase {
    int32_t length;
    int32_t run;
    int32_t thin;
};

class ThinLine : public testing::TestWithParam<LineCase> {};

TEST_P(ThinLine, MeasuredFromEitherTipInBothDirections) {
    const LineCase& c = GetParam();
    Rows picture(5, std::string(20, '.'));
    const int32_t first = 3;
    const int32_t last = first + c.length - 1;
    for (int32_t x = first; x <= last; ++x) picture[2][x] = '#';
    const SweptPicture p(picture);
    EXPECT_EQ(RunLeft(last, 2, p.Map()), c.run);
    EXPECT_EQ(RunRight(first - 1, 2, p.Map()), c.run);
    EXPECT_EQ(ThinRunLeft(last, 2, p.Map()), c.thin);
    EXPECT_EQ(ThinRunRight(first - 1, 2, p.Map()), c.thin);

    const SweptPicture q(Transposed(picture));
    EXPECT_EQ(RunUp(2, last, q.Map()), c.run);
    EXPECT_EQ(RunDown(2, first - 1, q.Map()), c.run);
    EXPECT_EQ(ThinRunUp(2, last, q.Map()), c.thin);
    EXPECT_EQ(ThinRunDown(2, first - 1, q.Map()), c.thin);
}

// Thin counts: a line of n pixels counts n - 1 (the tip itself is not
// counted), then CompressRun: 9 -> 7, 15 -> 10.
INSTANTIATE_TEST_SUITE_P(Lengths, ThinLine,
                         testing::Values(LineCase{1, 0, 0}, LineCase{2, 1, 1}, LineCase{3, 2, 2}, LineCase{4, 0, 3},
                                         LineCase{5, 0, 4}, LineCase{6, 0, 5}, LineCase{7, 0, 5}, LineCase{10, 0, 7},
                                         LineCase{16, 0, 10}),
                         [](const testing::TestParamInfo<LineCase>& info) {
                             return "Length" + std::to_string(info.param.length);
                         });

TEST(ThinRunLeft, NotAThinLineWhenTheGroundIsNotOpen) {
    // A line of 7 (6 counted, compressed to 5) with a dark column two pixels
    // beyond its tip: the ground next to the step is still open.
    const SweptPicture open({".............", "............#", "...#######..#", "............#"});
    EXPECT_EQ(ThinRunLeft(9, 2, open.Map()), 5);
    // One pixel beyond the tip: the pixel across the step has a boundary on
    // its right.
    const SweptPicture p({"............", "...........#", "...#######.#", "...........#"});
    EXPECT_EQ(ThinRunLeft(9, 2, p.Map()), 0);
    // The line runs into a crossing bar (a T).
    const SweptPicture q({"............", "..........#.", "...########.", "..........#."});
    EXPECT_EQ(ThinRunLeft(10, 2, q.Map()), 0);
    // A thick line is no thin line.
    const SweptPicture r({"............", "...#######..", "...#######..", "............"});
    EXPECT_EQ(ThinRunLeft(9, 1, r.Map()), 0);
    EXPECT_EQ(ThinRunLeft(9, 2, r.Map()), 0);
}

// A 2 x 2 island: every step around it measures 1 from both ends, and the
// island is found, so the softness is a tenth of S.
const Rows kIsland = {
    "......", "......", "..##..", "..##..", "......", "......",
};

TEST(IsIsolatedBlock, IslandFromEachSide) {
    const SweptPicture p(kIsland);
    const EdgeMap& m = p.Map();
    EXPECT_EQ(RunLeft(3, 2, m), 1);
    EXPECT_EQ(RunRight(1, 2, m), 1);
    EXPECT_TRUE(IsIsolatedBlock(RunKindLeft, 3, 2, 6, 6, m));
    EXPECT_TRUE(IsIsolatedBlock(RunKindLeft, 3, 3, 6, 6, m));
    EXPECT_TRUE(IsIsolatedBlock(RunKindRight, 1, 2, 6, 6, m));
    EXPECT_TRUE(IsIsolatedBlock(RunKindUp, 2, 3, 6, 6, m));
    EXPECT_TRUE(IsIsolatedBlock(RunKindUp, 3, 3, 6, 6, m));
    EXPECT_TRUE(IsIsolatedBlock(RunKindDown, 2, 1, 6, 6, m));
    EXPECT_EQ(RunSoftness(RunKindLeft, 1, 1, 70, 3, 2, 6, 6, m), 7);
    EXPECT_EQ(MeasureLeftRun(3, 2, 70, m), (MeasuredRun{1, 7}));
    EXPECT_EQ(MeasureLeftRun(3, 3, 70, m), (MeasuredRun{1, 7}));
    EXPECT_EQ(MeasureRightRun(1, 2, 70, m), (MeasuredRun{1, 7}));
    EXPECT_EQ(MeasureUpRun(2, 3, 70, m), (MeasuredRun{1, 7}));
    EXPECT_EQ(MeasureDownRun(2, 1, 70, m), (MeasuredRun{1, 7}));
    EXPECT_EQ(MeasureDownRun(3, 1, 100, m), (MeasuredRun{1, 10}));
}

TEST(IsIsolatedBlock, NotWhenTheBlockIsNotAnIsland) {
    const struct {
        const char* name;
        Rows picture;
    } cases[] = {
        {"Touching", {"......", "......", "..###.", "..##..", "......", "......"}},
        {"NotUniform", {"......", "......", "..#o..", "..##..", "......", "......"}},
        {"ThreeHigh", {"......", "......", "..##..", "..##..", "..##..", "......"}},
    };
    for (const auto& c : cases) {
        const SweptPicture p(c.picture, 10, ThreeColours());
        EXPECT_FALSE(IsIsolatedBlock(RunKindLeft, 3, 2, 6, 6, p.Map())) << c.name;
        EXPECT_FALSE(IsIsolatedBlock(RunKindRight, 1, 2, 6, 6, p.Map())) << c.name;
    }
    // At the right border there is nothing to the right to look at.
    const SweptPicture edge({"......", "....##", "....##", "......"});
    EXPECT_FALSE(IsIsolatedBlock(RunKindRight, 5, 1, 6, 4, edge.Map()));
    const SweptPicture bottom({"......", "......", "..##..", "..##.."});
    EXPECT_FALSE(IsIsolatedBlock(RunKindDown, 2, 3, 6, 4, bottom.Map()));
}

// A one-pixel-high segment of a third colour sitting on a 2 x 2 island: its
// steps measure 1 from both ends, the island is one row below the step, and
// the softness is 36 % of S.
const Rows kCappedIsland = {
    "......", "..oo..", "..##..", "..##..", "......",
};

TEST(RunSoftness, IslandBesideTheStep) {
    const SweptPicture p(kCappedIsland, 10, ThreeColours());
    EXPECT_EQ(RunLeft(3, 1, p.Map()), 1);
    EXPECT_EQ(RunRight(1, 1, p.Map()), 1);
    EXPECT_FALSE(IsIsolatedBlock(RunKindLeft, 3, 1, 6, 5, p.Map()));
    EXPECT_EQ(MeasureLeftRun(3, 1, 70, p.Map()), (MeasuredRun{1, 25}));
    EXPECT_EQ(MeasureRightRun(1, 1, 70, p.Map()), (MeasuredRun{1, 25}));
    EXPECT_EQ(MeasureRightRun(1, 1, 100, p.Map()), (MeasuredRun{1, 36}));

    const SweptPicture q(Transposed(kCappedIsland), 10, ThreeColours());
    EXPECT_EQ(MeasureUpRun(1, 3, 70, q.Map()), (MeasuredRun{1, 25}));
    EXPECT_EQ(MeasureDownRun(1, 1, 70, q.Map()), (MeasuredRun{1, 25}));
}

TEST(RunSoftness, TwoIMinusOFormula) {
    TestMap blank(8, 8);
    const struct {
        int32_t I, O, S, expected;
    } cases[] = {
        // S * (2I - O) * 100 / (140 * I), truncated toward zero.
        {3, 3, 70, 50},
        {3, 3, 100, 71},
        {5, 5, 70, 50},
        {3, 1, 70, 83},
        {4, 2, 70, 75},
        {1, 1, 70, 50},  // a run of one without an island beside it
        {1, 2, 70, 0},
        {2, 4, 70, 0},
        // I = 2, O = 5: (4 - 5) is negative; 0 while S * 100 < 280.
        {2, 5, 0, 0},
        {2, 5, 1, 0},
        {2, 5, 2, 0},
        {2, 5, 3, -1},
        {2, 5, 70, -25},
        {2, 5, 100, -35},
        {1, 9, 70, -350},
    };
    for (const auto& c : cases) {
        for (int32_t kind : {RunKindLeft, RunKindRight, RunKindUp, RunKindDown}) {
            EXPECT_EQ(RunSoftness(kind, c.I, c.O, c.S, 3, 3, 8, 8, blank.Map()), c.expected)
                << "I " << c.I << " O " << c.O << " S " << c.S << " kind " << kind;
        }
    }
}

TEST(RunSoftness, LongRunsDoNotOverflow) {
    TestMap blank(4, 4);
    // S * (2I - O) * 100 would pass 2^31 in 32 bits; the quotient is small.
    EXPECT_EQ(RunSoftness(RunKindLeft, 200000, 200000, 100, 1, 1, 4, 4, blank.Map()), 71);
    EXPECT_EQ(RunSoftness(RunKindLeft, 200000, 1, 100, 1, 1, 4, 4, blank.Map()), 142);
}

TEST(CompressRun, HalvesBeyondFive) {
    const std::pair<int32_t, int32_t> cases[] = {{0, 0}, {1, 1}, {4, 4},  {5, 5},   {6, 5},  {7, 6},
                                                 {8, 6}, {9, 7}, {10, 7}, {20, 12}, {21, 13}};
    for (const auto& [n, compressed] : cases) EXPECT_EQ(CompressRun(n), compressed) << n;
}

// Runs that reach the image border stop at the guard cells; a far end beyond
// the border leaves the softness at S.
TEST(RunLeft, AtTheLeftBorder) {
    const SweptPicture p({"......", "###...", "######"});
    EXPECT_EQ(RunLeft(2, 1, p.Map()), 2);
    EXPECT_EQ(MeasureLeftRun(2, 1, 70, p.Map()), (MeasuredRun{2, 70}));
    const SweptPicture q(Transposed({"......", "###...", "######"}));
    EXPECT_EQ(MeasureUpRun(1, 2, 70, q.Map()), (MeasuredRun{2, 70}));
}

TEST(RunRight, AtTheRightBorder) {
    const SweptPicture p({"......", "...###", "######"});
    EXPECT_EQ(RunRight(2, 1, p.Map()), 3);
    EXPECT_EQ(MeasureRightRun(2, 1, 70, p.Map()), (MeasuredRun{3, 70}));
    const SweptPicture q(Transposed({"......", "...###", "######"}));
    EXPECT_EQ(MeasureDownRun(1, 2, 70, q.Map()), (MeasuredRun{3, 70}));
}

TEST(RunUp, TopRowHasNoUpRun) {
    const SweptPicture p({"#...", "....", "...."});
    EXPECT_EQ(MeasureUpRun(0, 0, 70, p.Map()), (MeasuredRun{0, 0}));
    const SweptPicture q({".#..", "....", "...."});
    EXPECT_EQ(MeasureUpRun(1, 0, 70, q.Map()), (MeasuredRun{0, 0}));
}

TEST(RunLeft, LineAlongTheTopBorder) {
    // A bump in the top row: the boundary above it is the guard row, which
    // carries no flags, so nothing runs along the top side.
    const SweptPicture p({"..####..", "########", "########"});
    EXPECT_EQ(RunLeft(5, 0, p.Map()), 0);
    EXPECT_EQ(RunRight(1, 0, p.Map()), 0);
    // Along the bottom side of the top row part B counts, up to the guard
    // column: a two-pixel line in the top-left corner.
    const SweptPicture q({"##....", "......", "......"});
    EXPECT_EQ(RunLeft(1, 0, q.Map()), 1);
    EXPECT_EQ(MeasureLeftRun(1, 0, 70, q.Map()), (MeasuredRun{1, 70}));
    // Three pixels still count; from four on a run along the border needs the
    // boundary to carry on beyond the step, which the guard row never has.
    const SweptPicture r({"###...", "......"});
    EXPECT_EQ(RunLeft(2, 0, r.Map()), 2);
    const SweptPicture s({"####..", "......"});
    EXPECT_EQ(RunLeft(3, 0, s.Map()), 0);
}

}  // namespace
}  // namespace test
}  // namespace lunsen
