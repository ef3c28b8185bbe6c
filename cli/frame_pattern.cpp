/*
 * Splits a path at the frame-number pattern in its file name, writes numbers back into that
 * pattern, lists the numbers found on disk, and reads a frame range given as text.
 * FindFramePattern reduces '#' runs and printf forms to one prefix, width and suffix, so the later
 * steps need not know which was typed. PathOf and DiscoverFrames both go through FormatFrame,
 * which makes a discovered number lead back to the file it came from. Range parsing stands apart
 * but keeps to the same frame limit.
 */
#include "cli/frame_pattern.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "cli/cli_errors.h"

namespace lunsen::cli {

namespace {

// Nine digits at most, on either side of zero. Discovery skips files beyond it, while
// ParseFrameRange refuses such numbers with an error.
constexpr long long kMaxFrame = 999'999'999;

struct Match {
    size_t begin = 0;
    size_t end = 0;  // one past
    int width = 1;
};

// All patterns in the file name, which starts at `from`.
std::vector<Match> FindAll(std::string_view path, size_t from) {
    std::vector<Match> found;
    for (size_t i = from; i < path.size();) {
        if (path[i] == '#') {
            size_t j = i;
            while (j < path.size() && path[j] == '#') ++j;
            found.push_back({i, j, static_cast<int>(j - i)});
            i = j;
        } else if (path[i] == '%') {
            size_t j = i + 1;
            while (j < path.size() && path[j] >= '0' && path[j] <= '9') ++j;
            if (j >= path.size() || path[j] != 'd') {  // a plain percent sign
                // Step over the '%' alone, so that a '#' later in the name is still found:
                // "50%_##.png" has one pattern, the "##".
                ++i;
                continue;
            }
            const std::string_view digits = path.substr(i + 1, j - i - 1);
            // The digits must be a zero and one or two more: "%04d" gives "04" and passes, while
            // "%4d", "%0d" and "%0100d" are refused.
            if (!digits.empty() && !(digits.size() >= 2 && digits.size() <= 3 && digits[0] == '0'))
                throw UsageError("lunsen: " + std::string(path) +
                                 ": a printf frame pattern is %d or %0Nd with N = 1..99 (e.g. %04d)");
            int width = 1;
            // Parsing starts after the leading zero, so "04" gives 4. A bare "%d" keeps width 1,
            // which pads nothing.
            if (!digits.empty()) std::from_chars(digits.data() + 1, digits.data() + digits.size(), width);
            // "%00d" gets past the digit check with width 0 and is raised to 1 here.
            found.push_back({i, j + 1, std::max(width, 1)});
            i = j + 1;
        } else {
            ++i;
        }
    }
    return found;
}

// The number as printf's "%0*lld" writes it: zeros after the minus sign,
// which counts towards the width ("-001" for -1 at width 4).
std::string FormatFrame(long long frame, int width) {
    char text[128];
    std::snprintf(text, sizeof text, "%0*lld", width, frame);
    return text;
}

}  // namespace

std::string FramePattern::PathOf(long long frame) const { return prefix + FormatFrame(frame, width) + suffix; }

// The width is what remains of the original form, so "f_%04d.png" is spelled "f_####.png" and "%d"
// becomes a single '#'.
std::string FramePattern::Spelled() const { return prefix + std::string(width, '#') + suffix; }

std::optional<FramePattern> FindFramePattern(std::string_view path) {
    const size_t slash = path.find_last_of('/');
    const size_t name = slash == std::string_view::npos ? 0 : slash + 1;
    const std::vector<Match> found = FindAll(path, name);
    if (found.empty()) return std::nullopt;
    if (found.size() > 1)
        throw UsageError("lunsen: " + std::string(path) + ": more than one frame pattern in the file name");
    const Match& m = found.front();
    FramePattern pattern;
    pattern.prefix = std::string(path.substr(0, m.begin));
    pattern.suffix = std::string(path.substr(m.end));
    pattern.width = m.width;
    return pattern;
}

std::vector<long long> DiscoverFrames(const FramePattern& pattern) {
    namespace fs = std::filesystem;
    const size_t slash = pattern.prefix.find_last_of('/');
    // The slash stays in the folder part, so "/f_##.png" searches "/" and not an empty path.
    const fs::path folder = slash == std::string::npos ? fs::path(".") : fs::path(pattern.prefix.substr(0, slash + 1));
    const std::string head = slash == std::string::npos ? pattern.prefix : pattern.prefix.substr(slash + 1);
    std::vector<long long> frames;
    std::error_code ec;
    // Errors go to ec instead of being thrown: a folder that cannot be opened gives an empty list.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // At least one character must be left for the number. This also keeps prefix and suffix
        // from sharing characters and the subtraction below from wrapping round.
        if (name.size() <= head.size() + pattern.suffix.size()) continue;
        if (name.compare(0, head.size(), head) != 0) continue;
        if (name.compare(name.size() - pattern.suffix.size(), pattern.suffix.size(), pattern.suffix) != 0) continue;
        const std::string_view number =
            std::string_view(name).substr(head.size(), name.size() - head.size() - pattern.suffix.size());
        long long frame = 0;
        const auto [ptr, err] = std::from_chars(number.data(), number.data() + number.size(), frame);
        // from_chars stops at the first character that is no digit, so ptr must have reached the
        // end: "12b" is not frame 12.
        if (err != std::errc() || ptr != number.data() + number.size() || frame > kMaxFrame || frame < -kMaxFrame)
            continue;
        // Only the spelling the pattern itself writes, so that each frame has
        // one file: not 007 or 00012 for "####", nor -0001 or -0.
        if (FormatFrame(frame, pattern.width) != number) continue;
        frames.push_back(frame);
    }
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    return frames;
}

FrameRange ParseFrameRange(std::string_view text) {
    const auto bad = [&] {
        return UsageError("lunsen: --frames must be A-B or A: whole numbers, A <= B, each " +
                          std::to_string(-kMaxFrame) + ".." + std::to_string(kMaxFrame) +
                          ", such as 1-240, -5-3 or -5--1 (got '" + std::string(text) + "')");
    };
    // The number at the start of `rest` (an optional minus sign, then
    // digits), taken off it. The digits end at the first other character, so
    // the dash after them is the one between A and B.
    const auto number = [&](std::string_view& rest) {
        // A leading minus belongs to the number. For "-5--1" the first call takes "-5" and leaves
        // "--1"; the separating dash is then removed and the second call reads "-1".
        size_t end = !rest.empty() && rest[0] == '-' ? 1 : 0;
        const size_t digits = end;
        while (end < rest.size() && rest[end] >= '0' && rest[end] <= '9') ++end;
        long long value = 0;
        const auto [ptr, err] = std::from_chars(rest.data(), rest.data() + end, value);
        if (end == digits || err != std::errc() || value > kMaxFrame || value < -kMaxFrame) throw bad();
        rest.remove_prefix(end);
        return value;
    };
    std::string_view rest = text;
    FrameRange range;
    // A lone "7" leaves nothing in rest, so the range stays 7 to 7.
    range.first = range.last = number(rest);
    if (!rest.empty()) {
        if (rest[0] != '-') throw bad();
        rest.remove_prefix(1);
        range.last = number(rest);
        if (!rest.empty()) throw bad();
    }
    if (range.last < range.first) throw bad();
    return range;
}

}  // namespace lunsen::cli
