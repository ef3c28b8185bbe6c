// Run measures over whole random maps: the vertical measures are the
// horizontal ones of the transposed map, and no measure reads outside the
// map's storage (run under AddressSanitizer, the storage is exactly what a
// kernel allocates, so a stray read is reported).
#include <gtest/gtest.h>

#include <random>

#include "engine/run_walks.h"
#include "picture_map.h"
#include "run_measure_names.h"

namespace lunsen::test {
namespace {

// Flags as a sweep can leave them: no right flag in the last column, only
// right flags in the last row, no diagonal flag in either.
void FillRandom(const EdgeMap& map, std::mt19937& random, int density) {
    std::uniform_int_distribution<int> percent(0, 99);
    for (int32_t y = 0; y < map.height; ++y) {
        for (int32_t x = 0; x < map.width; ++x) {
            uint8_t allowed = EdgeRight | EdgeDown | EdgeDiagDown | EdgeDiagUp;
            if (x == map.width - 1) allowed &= EdgeDown;
            if (y == map.height - 1) allowed &= EdgeRight;
            uint8_t f = 0;
            for (uint8_t bit : {EdgeRight, EdgeDown, EdgeDiagDown, EdgeDiagUp}) {
                if (percent(random) < density) f |= bit;
            }
            map.Row(y)[x] = f & allowed;
        }
    }
}

// Cell (x, y) of `out` is cell (y, x) of `in` with right and down swapped;
// both diagonals are their own transposes.
void Transpose(const EdgeMap& in, const EdgeMap& out) {
    for (int32_t y = 0; y < in.height; ++y) {
        for (int32_t x = 0; x < in.width; ++x) {
            const uint8_t f = in.Cell(x, y);
            uint8_t t = f & (EdgeDiagDown | EdgeDiagUp);
            if (f & EdgeRight) t |= EdgeDown;
            if (f & EdgeDown) t |= EdgeRight;
            out.Row(x)[y] = t;
        }
    }
}

bool Same(const MeasuredRun& a, const MeasuredRun& b) { return a.length == b.length && a.softness == b.softness; }

TEST(RunMeasuresOnTransposedMap, VerticalMeasuresMatchHorizontalOnes) {
    std::mt19937 random(5);
    for (int round = 0; round < 40; ++round) {
        for (int density : {20, 50, 80}) {
            const int32_t width = 1 + static_cast<int32_t>(random() % 13);
            const int32_t height = 1 + static_cast<int32_t>(random() % 13);
            TestMap map(width, height);
            TestMap transposed(height, width);
            FillRandom(map.Map(), random, density);
            Transpose(map.Map(), transposed.Map());
            const EdgeMap& m = map.Map();
            const EdgeMap& t = transposed.Map();
            for (int32_t y = 0; y < height; ++y) {
                for (int32_t x = 0; x < width; ++x) {
                    SCOPED_TRACE(testing::Message() << width << "x" << height << " at " << x << "," << y);
                    ASSERT_EQ(RunUp(y, x, t), RunLeft(x, y, m));
                    ASSERT_EQ(RunDown(y, x, t), RunRight(x, y, m));
                    ASSERT_EQ(ThinRunUp(y, x, t), ThinRunLeft(x, y, m));
                    ASSERT_EQ(ThinRunDown(y, x, t), ThinRunRight(x, y, m));
                    ASSERT_EQ(IsIsolatedBlock(RunKindUp, y, x, height, width, t),
                              IsIsolatedBlock(RunKindLeft, x, y, width, height, m));
                    ASSERT_EQ(IsIsolatedBlock(RunKindDown, y, x, height, width, t),
                              IsIsolatedBlock(RunKindRight, x, y, width, height, m));
                    for (int32_t S : {1, 70, 100}) {
                        ASSERT_TRUE(Same(MeasureUpRun(y, x, S, t), MeasureLeftRun(x, y, S, m)));
                        ASSERT_TRUE(Same(MeasureDownRun(y, x, S, t), MeasureRightRun(x, y, S, m)));
                    }
                }
            }
        }
    }
}

// Every measure at every cell of maps of every small width, including those
// where width + 5 is a multiple of 4 and the stride leaves no spare byte.
TEST(RunMeasuresOnRandomMaps, ReadOnlyTheMapStorage) {
    std::mt19937 random(11);
    for (int32_t width = 1; width <= 12; ++width) {
        for (int32_t height = 1; height <= 6; ++height) {
            for (int density : {10, 60, 100}) {
                TestMap map(width, height);
                FillRandom(map.Map(), random, density);
                const EdgeMap& m = map.Map();
                int64_t total = 0;
                for (int32_t y = 0; y < height; ++y) {
                    for (int32_t x = 0; x < width; ++x) {
                        total += RunLeft(x, y, m) + RunRight(x, y, m) + RunUp(x, y, m) + RunDown(x, y, m);
                        total +=
                            ThinRunLeft(x, y, m) + ThinRunRight(x, y, m) + ThinRunUp(x, y, m) + ThinRunDown(x, y, m);
                        for (int32_t kind = 0; kind < 4; ++kind) {
                            total += IsIsolatedBlock(kind, x, y, width, height, m);
                            total += RunSoftness(kind, 1, 1, 70, x, y, width, height, m);
                        }
                        const MeasuredRun runs[] = {MeasureLeftRun(x, y, 70, m), MeasureRightRun(x, y, 70, m),
                                                    MeasureUpRun(x, y, 70, m), MeasureDownRun(x, y, 70, m)};
                        for (const MeasuredRun& r : runs) {
                            // A run never reaches past the image, and it has a
                            // softness exactly when it has a length.
                            EXPECT_GE(r.length, 0);
                            EXPECT_LE(r.length, std::max(width, height));
                            if (r.length == 0) {
                                EXPECT_EQ(r.softness, 0);
                            }
                            total += r.length;
                        }
                    }
                }
                EXPECT_GE(total, 0);
            }
        }
    }
}

// Where none of a measure's walks can start (the test the run passes make
// before measuring, and the quiet-cell test's run masks), the step and thin
// measures count nothing; where one can, they do count in some cells, so
// the test is not vacuous.
TEST(RunMeasuresOnRandomMaps, CountNothingWhereNoWalkCanStart) {
    struct Direction {
        const char* name;
        bool (*canStart)(const EdgeMap&, int32_t, int32_t);
        int32_t (*step)(int32_t, int32_t, const EdgeMap&);
        int32_t (*thin)(int32_t, int32_t, const EdgeMap&);
    };
    const Direction directions[] = {
        {"left", walks::LeftRunCanStart<EdgeMap>, RunLeft, ThinRunLeft},
        {"right", walks::RightRunCanStart<EdgeMap>, RunRight, ThinRunRight},
        {"up", walks::UpRunCanStart<EdgeMap>, RunUp, ThinRunUp},
        {"down", walks::DownRunCanStart<EdgeMap>, RunDown, ThinRunDown},
    };
    std::mt19937 random(17);
    for (const Direction& d : directions) {
        int64_t counted = 0, stopped = 0;
        for (int round = 0; round < 60; ++round) {
            for (int density : {15, 40, 70}) {
                const int32_t width = 1 + static_cast<int32_t>(random() % 12);
                const int32_t height = 1 + static_cast<int32_t>(random() % 12);
                TestMap map(width, height);
                FillRandom(map.Map(), random, density);
                const EdgeMap& m = map.Map();
                for (int32_t y = 0; y < height; ++y) {
                    for (int32_t x = 0; x < width; ++x) {
                        if (d.canStart(m, x, y)) {
                            counted += d.step(x, y, m) > 0 || d.thin(x, y, m) > 0;
                            continue;
                        }
                        ++stopped;
                        ASSERT_EQ(d.step(x, y, m), 0) << d.name << " run at " << x << "," << y;
                        ASSERT_EQ(d.thin(x, y, m), 0) << d.name << " thin line at " << x << "," << y;
                    }
                }
            }
        }
        EXPECT_GT(counted, 100) << d.name;
        EXPECT_GT(stopped, 1000) << d.name;
    }
}

// The 2 x 2 island rule spelled out cell by cell, each read as HasFar gives
// it: the block's corner from the step's flags, the border closed all round,
// the inside open.
bool IslandCellByCell(int32_t kind, int32_t x, int32_t y, int32_t width, int32_t height, const EdgeMap& map) {
    const auto has = [&](int32_t c, int32_t r, uint8_t flag) { return HasFar(map, c, r, flag); };
    bool a = false, b = false;
    int32_t bx = 0, by = 0;
    if (kind == RunKindLeft || kind == RunKindRight) {
        if (kind == RunKindRight && x >= width - 1) return false;
        const int32_t c = kind == RunKindLeft ? x : x + 1;
        a = has(c, y, EdgeDown);
        b = y > 0 && has(c, y - 1, EdgeDown);
        bx = kind == RunKindLeft ? x - 1 : x + 1;
        by = a ? y - 1 : y;
    } else {
        if (kind == RunKindDown && y >= height - 1) return false;
        const int32_t r = kind == RunKindUp ? y : y + 1;
        a = has(x, r, EdgeRight);
        b = x > 0 && has(x - 1, r, EdgeRight);
        bx = a ? x - 1 : x;
        by = kind == RunKindUp ? y - 1 : y + 1;
    }
    if (a == b) return false;
    return has(bx - 1, by, EdgeRight) && has(bx - 1, by + 1, EdgeRight) && has(bx + 1, by, EdgeRight) &&
           has(bx + 1, by + 1, EdgeRight) && has(bx, by - 1, EdgeDown) && has(bx + 1, by - 1, EdgeDown) &&
           has(bx, by + 1, EdgeDown) && has(bx + 1, by + 1, EdgeDown) && !has(bx, by, EdgeRight) &&
           !has(bx, by + 1, EdgeRight) && !has(bx, by, EdgeDown) && !has(bx + 1, by, EdgeDown);
}

// Sets or clears a flag of a cell inside the image, as a sweep could leave it.
void Put(const EdgeMap& map, int32_t c, int32_t r, uint8_t flag, bool set) {
    if (c < 0 || r < 0 || c >= map.width || r >= map.height) return;
    if (set && ((flag == EdgeRight && c == map.width - 1) || (flag == EdgeDown && r == map.height - 1))) return;
    map.Row(r)[c] = static_cast<uint8_t>(set ? map.Row(r)[c] | flag : map.Row(r)[c] & ~flag);
}

// IsIsolatedBlock (which reads the block as three words) agrees with the rule
// cell by cell at every cell and one beyond each side, on random maps with
// islands drawn in, some of them at the borders.
TEST(IsIsolatedBlockOnRandomMaps, AgreesWithTheRuleCellByCell) {
    std::mt19937 random(23);
    int64_t islands = 0;
    for (int round = 0; round < 400; ++round) {
        const int32_t width = 1 + static_cast<int32_t>(random() % 10);
        const int32_t height = 1 + static_cast<int32_t>(random() % 10);
        TestMap map(width, height);
        const EdgeMap& m = map.Map();
        FillRandom(m, random, static_cast<int>(random() % 60));
        for (int k = 0; k < 3; ++k) {
            const int32_t bx = static_cast<int32_t>(random() % (width + 1)) - 1;
            const int32_t by = static_cast<int32_t>(random() % (height + 1)) - 1;
            for (int32_t r : {by, by + 1}) {
                Put(m, bx - 1, r, EdgeRight, true);
                Put(m, bx + 1, r, EdgeRight, true);
                Put(m, bx, r, EdgeRight, false);
            }
            for (int32_t c : {bx, bx + 1}) {
                Put(m, c, by - 1, EdgeDown, true);
                Put(m, c, by + 1, EdgeDown, true);
                Put(m, c, by, EdgeDown, false);
            }
        }
        for (int32_t y = -1; y <= height; ++y) {
            for (int32_t x = -1; x <= width; ++x) {
                for (int32_t kind = 0; kind < 4; ++kind) {
                    const bool expected = IslandCellByCell(kind, x, y, width, height, m);
                    ASSERT_EQ(IsIsolatedBlock(kind, x, y, width, height, m), expected)
                        << "kind " << kind << " at " << x << "," << y << " of " << width << "x" << height;
                    islands += expected;
                }
            }
        }
    }
    EXPECT_GT(islands, 200);
}

// The full map of every flag: walks run to the guard cells in every
// direction.
TEST(RunMeasuresOnFullMaps, StopAtTheGuardCells) {
    for (int32_t width : {1, 2, 3, 7, 11}) {
        for (int32_t height : {1, 2, 5}) {
            TestMap map(width, height);
            std::mt19937 unused;
            FillRandom(map.Map(), unused, 100);
            const EdgeMap& m = map.Map();
            for (int32_t y = 0; y < height; ++y) {
                for (int32_t x = 0; x < width; ++x) {
                    EXPECT_LE(RunLeft(x, y, m), x);
                    EXPECT_LE(RunRight(x, y, m), width - x);
                    EXPECT_LE(RunUp(x, y, m), y);
                    EXPECT_LE(RunDown(x, y, m), height - y);
                }
            }
        }
    }
}

}  // namespace
}  // namespace lunsen::test
