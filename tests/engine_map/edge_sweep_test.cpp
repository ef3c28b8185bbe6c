// The sweep on small drawn pictures: frame shapes at the loop limits, the
// group of four with its gated diagonal tests, and writes that stay inside
// the image's cells.
#include <gtest/gtest.h>

#include "picture_map.h"

namespace lunsen::test {
namespace {

using Rows = std::vector<std::string>;

// Grey passes 6 apart on the red channel: with threshold 10 neighbours one
// step apart are alike and two steps apart differ, so a single diagonal pair
// can differ while every orthogonal pair is alike.
Palette Steps() {
    return {{'a', PF_Pixel{255, 100, 90, 90}},
            {'b', PF_Pixel{255, 106, 90, 90}},
            {'c', PF_Pixel{255, 112, 90, 90}},
            {'#', PF_Pixel{255, 0, 0, 0}}};
}

struct SweepCase {
    const char* name;
    Rows picture;
    Rows flags;  // hex digit per cell: 1 right, 2 down, 4 diagonal down, 8 diagonal up
};

void PrintTo(const SweepCase& c, std::ostream* os) { *os << c.name; }

class Sweep : public testing::TestWithParam<SweepCase> {};

TEST_P(Sweep, SetsExactlyTheseFlags) {
    const SweepCase& c = GetParam();
    Palette palette = Steps();
    palette.merge(LightDark());
    const SweptPicture swept(c.picture, 10, palette);
    EXPECT_EQ(swept.Drawn(), c.flags);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, Sweep,
    testing::Values(
        SweepCase{"OneByOne", {"#"}, {"0"}}, SweepCase{"OneByOneNextToNothing", {"."}, {"0"}},
        SweepCase{"WidthOneHasNoRight", {"#", ".", ".", "#"}, {"2", "0", "2", "0"}},
        SweepCase{"HeightOneHasOnlyRight", {"#..##.#"}, {"1010110"}}, SweepCase{"HeightOneWidthTwo", {"#."}, {"10"}},
        // One group of four, then the last column with its down flag only.
        SweepCase{"WidthFiveLowerRowDifferent", {".....", "#####"}, {"eeee2", "00000"}},
        SweepCase{"WidthFourIsAllTail", {"....", "####"}, {"eee2", "0000"}},
        SweepCase{"WidthSixTail", {"......", "######"}, {"eeeee2", "000000"}},
        // Nothing below the last row but the right flags; the bottom-right pixel
        // gets none; diagonal flags never appear in the last row or column.
        SweepCase{"LastRowAndColumn", {"...#", "..#.", ".#.#"}, {"0432", "4332", "1110"}},
        SweepCase{"DiagonalLineDown", {"#....", ".#...", "..#..", "...#."}, {"3a000", "93a00", "093a0", "00110"}},
        SweepCase{"DiagonalLineUp", {"....#", "...#.", "..#..", ".#..."}, {"00432", "04370", "43700", "11000"}}),
    [](const testing::TestParamInfo<SweepCase>& info) { return info.param.name; });

// A checkerboard: every orthogonal pair differs and every diagonal pair is
// alike, so right and down flags everywhere but the last column and row.
TEST(SweepCheckerboard, RightAndDownEverywhereButNoDiagonals) {
    for (int32_t width : {1, 2, 3, 4, 5, 8, 9, 13}) {
        for (int32_t height : {1, 2, 5}) {
            Rows picture(height, std::string(width, '.'));
            for (int32_t y = 0; y < height; ++y) {
                for (int32_t x = 0; x < width; ++x) picture[y][x] = (x + y) % 2 ? '#' : '.';
            }
            const SweptPicture swept(picture);
            for (int32_t y = 0; y < height; ++y) {
                for (int32_t x = 0; x < width; ++x) {
                    const uint8_t expected = (x < width - 1 ? EdgeRight : 0) | (y < height - 1 ? EdgeDown : 0);
                    EXPECT_EQ(swept.Cell(x, y), expected) << width << "x" << height << " at " << x << "," << y;
                }
            }
        }
    }
}

// Only one diagonal pair differs. Its flag appears when the cell is the
// fourth of its group or lies after the last group, or when an earlier test
// of the group has already found something; otherwise it is not tested.
INSTANTIATE_TEST_SUITE_P(GatedDiagonals, Sweep,
                         testing::Values(
                             // Pixel 1 against its lower-right neighbour (a against c).
                             SweepCase{"DownOfSecondAloneIsSkipped", {"aabbb", "bbccc"}, {"00000", "00000"}},
                             SweepCase{"DownOfSecondAfterAFind", {"#abbb", "bbccc"}, {"74000", "00000"}},
                             SweepCase{"DownOfFirstAloneIsSkipped", {"abbbb", "bcccc"}, {"00000", "00000"}},
                             SweepCase{"DownOfThirdAloneIsSkipped", {"aaabb", "bbbcc"}, {"00000", "00000"}},
                             SweepCase{"DownOfFourthIsAlwaysTested", {"aaaab", "bbbbc"}, {"00040", "00000"}},
                             SweepCase{"DownInTheTailIsAlwaysTested", {"aaaaab", "bbbbbc"}, {"000040", "000000"}},
                             // Pixel 1's right neighbour against its lower neighbour (a against c).
                             SweepCase{"UpOfSecondAloneIsSkipped", {"bbabb", "bcbbb"}, {"00000", "00000"}},
                             SweepCase{"UpOfSecondAfterAFindInThird", {"bbabb", "bc#bb"}, {"0ca00", "01100"}},
                             // A find at the fourth pixel comes after the second's gate: still skipped.
                             SweepCase{"UpOfSecondNotOpenedByALaterFind", {"bbab#", "bcbbb"}, {"00092", "00000"}},
                             SweepCase{"UpOfFourthIsAlwaysTested", {"bbbba", "bbbcb"}, {"00080", "00000"}},
                             // The second group of a row starts afresh: what the first found does not
                             // open the second's gate.
                             SweepCase{
                                 "NextGroupStartsClosed", {"#bbbbabbb", "bbbbbbcbb"}, {"700000000", "000000000"}}),
                         [](const testing::TestParamInfo<SweepCase>& info) { return info.param.name; });

// The sweep writes only the cells of the image: guard rows and columns, and
// the bytes past the last column, stay zero however busy the picture is.
TEST(SweepWrites, OnlyImageCells) {
    for (int32_t width : {1, 2, 3, 4, 5, 6, 7, 8, 11, 12}) {
        for (int32_t height : {1, 2, 3}) {
            Rows picture(height, std::string(width, '.'));
            for (int32_t y = 0; y < height; ++y) {
                for (int32_t x = 0; x < width; ++x) picture[y][x] = (x * 7 + y * 3) % 5 < 2 ? '#' : '.';
            }
            TestWorld<PF_Pixel> world(width, height);
            Paint(world, picture, LightDark());
            TestMap map(width, height);
            SweepEdgeMap(world.View(), 10, map.Map());
            const int32_t stride = map.Map().stride;
            const auto& storage = map.Storage();
            for (size_t i = 0; i < storage.size(); ++i) {
                const int32_t row = static_cast<int32_t>(i) / stride - 1;
                const int32_t column = static_cast<int32_t>(i) % stride - 4;
                const bool image = row >= 0 && row < height && column >= 0 && column < width;
                const int expected = image ? (storage[i] & 0x0f) : 0;  // high bits never set
                EXPECT_EQ(storage[i], expected) << width << "x" << height << " byte " << i;
            }
        }
    }
}

}  // namespace
}  // namespace lunsen::test
