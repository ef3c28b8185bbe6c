// The INI reader and writer on arbitrary file contents. The input is the
// file; its last four bytes (when there are that many) pick the key to write
// and the value. Every stored setting is read, one is written, and then:
//  - the written key reads back as the written value, from the text and from
//    the file on disk;
//  - every other setting reads as before;
//  - every line of the old file is still there, in order: the write changed
//    at most the key's own line, or added the key (and its section).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "os/ini_file.h"

namespace {

namespace ini = lunsen::ini;

struct Setting {
    const char* section;
    const char* key;
};

// What the plug-in stores, plus spellings that differ only in case, which
// must find the same lines.
constexpr Setting kSettings[] = {
    {"defaults", "ColorThreshold"}, {"defaults", "Softness"},          {"defaults", "Bias"},
    {"defaults", "ColorkeyEnable"}, {"defaults", "KeycolorR"},         {"defaults", "KeycolorG"},
    {"defaults", "KeycolorB"},      {"defaults", "ColorkeyThreshold"}, {"defaults", "ColorkeyInvert"},
    {"ui", "ColorkeyGroup"},        {"DEFAULTS", "softness"},          {"Ui", "colorkeygroup"},
};
constexpr size_t kSettingCount = sizeof kSettings / sizeof kSettings[0];

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "ini_file_fuzz: %s\n", what);
    std::abort();
}

// Lines split at '\n', each without its trailing carriage returns (a write
// may add the file's line break after a last line that had none).
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = text.find('\n', begin);
        const size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(begin, end - begin);
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        begin = next;
    }
    return lines;
}

bool SameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
        if (up(a[i]) != up(b[i])) return false;
    }
    return true;
}

// The old lines must appear in the new text in order. Besides them the new
// text may hold one changed line that names the key (its value replaced), or
// up to two added lines: the section header and "key=value".
void CheckLinesKept(std::string_view before, std::string_view after, const Setting& s, std::string_view value) {
    const std::vector<std::string_view> old_lines = Lines(before);
    const std::vector<std::string_view> new_lines = Lines(after);
    const std::string added_key = std::string(s.key) + "=" + std::string(value);
    const std::string added_section = "[" + std::string(s.section) + "]";
    auto is_added = [&](std::string_view line) { return line == added_key || line == added_section; };
    // A replaced value: both lines agree up to the '=' (the key's own
    // spelling and spacing), and the new one ends with the value.
    auto is_replaced = [&](std::string_view ol, std::string_view nl) {
        const size_t eq = ol.find('=');
        return eq != std::string_view::npos && nl.substr(0, eq + 1) == ol.substr(0, eq + 1) &&
               nl.size() >= value.size() && nl.substr(nl.size() - value.size()) == value;
    };
    // Matching is greedy on equal lines; the other two moves are tried only
    // where a line could be either, which keeps the search small.
    auto match = [&](auto& self, size_t o, size_t n, int changed, int added) -> bool {
        for (;;) {
            const bool old_left = o < old_lines.size(), new_left = n < new_lines.size();
            if (!old_left && !new_left) return true;
            const bool equal = old_left && new_left && old_lines[o] == new_lines[n];
            const bool may_add = new_left && added < 2 && changed == 0 && is_added(new_lines[n]);
            const bool may_change =
                old_left && new_left && changed == 0 && added == 0 && is_replaced(old_lines[o], new_lines[n]);
            if (equal && !may_add && !may_change) {
                ++o, ++n;
                continue;
            }
            if (equal && self(self, o + 1, n + 1, changed, added)) return true;
            if (may_change && self(self, o + 1, n + 1, changed + 1, added)) return true;
            if (may_add && self(self, o, n + 1, changed, added + 1)) return true;
            return false;
        }
    };
    if (!match(match, 0, 0, 0, 0)) Fail("a line of the old file is missing or altered");
}

std::string TempPath() {
    static const std::string path = [] {
        // Memory-backed when there is such a folder: the file round trip
        // runs on every input.
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        static const auto dir = base / ("lunsen-ini-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(dir, ignored);
        });
        return (dir / "lunsen.ini").string();
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;  // a settings file is small; longer adds nothing new
    std::string_view text(reinterpret_cast<const char*>(data), size);
    int32_t number = 0;
    size_t pick = 0;
    if (text.size() >= 4) {
        const auto* tail = reinterpret_cast<const uint8_t*>(text.data() + text.size() - 4);
        pick = (tail[0] & 0x3f) % kSettingCount;
        // A 24-bit signed value, or one of the 32-bit extremes.
        uint32_t raw = uint32_t{tail[1]} | uint32_t{tail[2]} << 8 | uint32_t{tail[3]} << 16;
        if (tail[3] & 0x80) raw |= 0xff000000u;
        number = static_cast<int32_t>(raw);
        if (tail[0] & 0x80) number = tail[0] & 0x40 ? INT32_MIN : INT32_MAX;
        text.remove_suffix(4);
    }
    const Setting& target = kSettings[pick];
    char value[32];
    std::snprintf(value, sizeof value, "%d", number);

    // Read everything the plug-in reads; remember it.
    std::optional<std::string> before[kSettingCount];
    for (size_t i = 0; i < kSettingCount; ++i) {
        before[i] = ini::FindValue(text, kSettings[i].section, kSettings[i].key);
        if (before[i]) (void)ini::ValueToInt(*before[i], -7);
    }

    const std::string after = ini::SetValue(text, target.section, target.key, value);
    const std::optional<std::string> read_back = ini::FindValue(after, target.section, target.key);
    if (!read_back || *read_back != value) Fail("the written value does not read back");
    if (ini::ValueToInt(*read_back, number ^ 1) != number) Fail("the written number reads wrong");
    for (size_t i = 0; i < kSettingCount; ++i) {
        const bool same_setting =
            SameNoCase(kSettings[i].section, target.section) && SameNoCase(kSettings[i].key, target.key);
        if (same_setting) continue;
        if (ini::FindValue(after, kSettings[i].section, kSettings[i].key) != before[i]) Fail("another setting changed");
    }
    CheckLinesKept(text, after, target, value);

    // The same through the file, as the plug-in uses it.
    const std::string path = TempPath();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    for (size_t i = 0; i < kSettingCount; ++i) {
        const int got = ini::ReadIntFromFile(path, kSettings[i].section, kSettings[i].key, -7);
        const int want = before[i] ? ini::ValueToInt(*before[i], -7) : -7;
        if (got != want) Fail("the file reads differently from its text");
    }
    if (!ini::WriteStringToFile(path, target.section, target.key, value)) Fail("a writable file was not written");
    if (ini::ReadIntFromFile(path, target.section, target.key, number ^ 1) != number)
        Fail("the written value does not read back from the file");
    std::ifstream in(path, std::ios::binary);
    const std::string on_disk{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (on_disk != after) Fail("the file differs from the text write");
    return 0;
}
