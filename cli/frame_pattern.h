// Frame-number patterns in file names: "shot_####.png" (the number padded to
// as many characters as there are #) and "shot_%04d.png" (printf style; "%d"
// is unpadded). Only the file-name part of a path is searched, so folders may
// contain '#' or '%'. Numbers wider than the pattern are written in full.
// Negative frames are written as printf writes them: the minus sign counts
// towards the width, so "####" and "%04d" of -1 give "-001".
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lunsen::cli {

struct FramePattern {
    std::string prefix;  // everything before the pattern, folders included
    std::string suffix;  // everything after it
    int width = 1;       // minimum number of characters, a minus sign included

    std::string PathOf(long long frame) const;
    // The name of the pattern as given ("####" or "%04d" style), for messages.
    std::string Spelled() const;
};

// The pattern in `path`, if it has one. Throws UsageError when the file name
// holds more than one pattern, or a '%' form that is not %d / %0Nd.
std::optional<FramePattern> FindFramePattern(std::string_view path);

// The frame numbers of the files in the pattern's folder whose names match
// it, sorted. A name matches when it is exactly PathOf(its number): "####"
// takes 0007, 12345 and -001, not 00012345, 007 or -0001.
std::vector<long long> DiscoverFrames(const FramePattern& pattern);

struct FrameRange {
    long long first = 0;
    long long last = 0;
};

// "A-B" or "A", A <= B, each a whole number with an optional minus sign:
// "1-240", "7", "-3", "-5-3" (-5 to 3), "-5--1" (-5 to -1). The dash between
// A and B is the first '-' after A's digits. Throws UsageError naming --frames.
FrameRange ParseFrameRange(std::string_view text);

}  // namespace lunsen::cli
