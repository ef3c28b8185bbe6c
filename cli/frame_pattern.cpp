#include "cli/frame_pattern.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "cli/cli_errors.h"

namespace lunsen::cli {

namespace {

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
                ++i;
                continue;
            }
            const std::string_view digits = path.substr(i + 1, j - i - 1);
            if (!digits.empty() && !(digits.size() >= 2 && digits.size() <= 3 && digits[0] == '0'))
                throw UsageError("lunsen: " + std::string(path) +
                                 ": a printf frame pattern is %d or %0Nd with N = 1..99 (e.g. %04d)");
            int width = 1;
            if (!digits.empty()) std::from_chars(digits.data() + 1, digits.data() + digits.size(), width);
            found.push_back({i, j + 1, std::max(width, 1)});
            i = j + 1;
        } else {
            ++i;
        }
    }
    return found;
}

}  // namespace

std::string FramePattern::PathOf(long long frame) const {
    std::string digits = std::to_string(frame);
    if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), '0');
    return prefix + digits + suffix;
}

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
    const fs::path folder = slash == std::string::npos ? fs::path(".") : fs::path(pattern.prefix.substr(0, slash + 1));
    const std::string head = slash == std::string::npos ? pattern.prefix : pattern.prefix.substr(slash + 1);
    std::vector<long long> frames;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= head.size() + pattern.suffix.size()) continue;
        if (name.compare(0, head.size(), head) != 0) continue;
        if (name.compare(name.size() - pattern.suffix.size(), pattern.suffix.size(), pattern.suffix) != 0) continue;
        const std::string_view digits =
            std::string_view(name).substr(head.size(), name.size() - head.size() - pattern.suffix.size());
        if (static_cast<int>(digits.size()) < pattern.width) continue;
        if (static_cast<int>(digits.size()) > pattern.width && digits[0] == '0') continue;
        if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
        long long frame = 0;
        const auto [ptr, err] = std::from_chars(digits.data(), digits.data() + digits.size(), frame);
        if (err != std::errc() || frame > kMaxFrame) continue;
        frames.push_back(frame);
    }
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    return frames;
}

FrameRange ParseFrameRange(std::string_view text) {
    const auto bad = [&] {
        return UsageError("lunsen: --frames must be A-B or A, whole numbers 0 <= A <= B <= " +
                          std::to_string(kMaxFrame) + " (got '" + std::string(text) + "')");
    };
    const auto number = [&](std::string_view part) {
        long long value = -1;
        const auto [ptr, err] = std::from_chars(part.data(), part.data() + part.size(), value);
        if (part.empty() || err != std::errc() || ptr != part.data() + part.size() || value < 0 ||
            value > kMaxFrame)
            throw bad();
        return value;
    };
    const size_t dash = text.find('-');
    FrameRange range;
    range.first = number(text.substr(0, dash));
    range.last = dash == std::string_view::npos ? range.first : number(text.substr(dash + 1));
    if (range.last < range.first) throw bad();
    return range;
}

}  // namespace lunsen::cli
