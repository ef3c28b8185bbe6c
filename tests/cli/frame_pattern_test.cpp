// Frame-number patterns and --frames ranges.
#include "cli/frame_pattern.h"

#include <gtest/gtest.h>

#include "cli/cli_errors.h"

namespace {

using lunsen::cli::FindFramePattern;
using lunsen::cli::ParseFrameRange;
using lunsen::cli::UsageError;

// One name to look up, the frame to put into it and the path that must come out; frame goes unused
// when no pattern is expected.
struct PatternRow {
    const char* path;
    long long frame;
    const char* expected;  // nullptr: not a pattern
};

// The count of hashes is a minimum width, as in %04d: four turn 7 into 0007, one leaves 42 whole.
TEST(FramePattern, ExpandsHashesAndPrintfForms) {
    const PatternRow rows[] = {
        {"f_####.png", 7, "f_0007.png"},
        {"f_#.png", 42, "f_42.png"},
        {"f_##.png", 12345, "f_12345.png"},  // wider numbers are written in full
        {"f_%04d.exr", 3, "f_0003.exr"},
        {"f_%d.exr", 3, "f_3.exr"},
        {"f_%012d.exr", 5, "f_000000000005.exr"},
        {"shots/#1/f_###.png", 9, "shots/#1/f_009.png"},  // folders are not searched
        {"50%/f_%03d.png", 9, "50%/f_009.png"},
        {"f_100%.png", 0, nullptr},  // a plain percent sign
        {"f.png", 0, nullptr},
    };
    for (const PatternRow& row : rows) {
        const auto pattern = FindFramePattern(row.path);
        // A plain name must give an empty result, not throw: an uncaught UsageError would fail the
        // test.
        if (!row.expected) {
            EXPECT_FALSE(pattern) << row.path;
            continue;
        }
        // The next line dereferences pattern, so a miss has to end the test here.
        ASSERT_TRUE(pattern) << row.path;
        EXPECT_EQ(pattern->PathOf(row.frame), row.expected) << row.path;
    }
}

// Two number places in one name, a width without the zero flag, or the flag without a width throw.
TEST(FramePattern, RefusesAmbiguousOrUnpaddedForms) {
    for (const char* path : {"f_##_##.png", "f_#_%04d.png", "f_%4d.png", "f_%0d.png"})
        EXPECT_THROW(FindFramePattern(path), UsageError) << path;
}

// A lone number gives equal ends, and frame 0 is accepted; reversed, open-ended, spaced or
// hexadecimal text throws.
TEST(FrameRange, ParsesOneFrameOrARange) {
    EXPECT_EQ(ParseFrameRange("1-48").first, 1);
    EXPECT_EQ(ParseFrameRange("1-48").last, 48);
    EXPECT_EQ(ParseFrameRange("7").first, 7);
    EXPECT_EQ(ParseFrameRange("7").last, 7);
    EXPECT_EQ(ParseFrameRange("0-0").last, 0);
    for (const char* bad : {"", "-", "5-3", "1-", "a-b", "1-2-3", "1 - 2", "1000000000", "0x10"})
        EXPECT_THROW(ParseFrameRange(bad), UsageError) << bad;
}

}  // namespace
