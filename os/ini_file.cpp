// INI text is handled as lines. A line is a section header ("[name]", the
// name running to the last ']'), a key line ("name = value"), or anything
// else (blank lines, comments), which is never touched.
#include "os/ini_file.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <thread>
#include <vector>

namespace lunsen::ini {
namespace {

namespace fs = std::filesystem;

// The Windows profile code also takes Ctrl-Z (an old end-of-file mark) as space.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' || c == '\x1a';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Upper(a[i]) != Upper(b[i])) return false;
    return true;
}

enum class LineKind { Other, Section, Key };

// One line of the text: [begin, end) is its content without the line break,
// `next` where the following line starts.
struct Line {
    size_t begin = 0, end = 0, next = 0;
    LineKind kind = LineKind::Other;
    std::string_view name;  // section or key name, trimmed
    size_t valueBegin = 0;  // key lines: first byte of the trimmed value
    size_t valueEnd = 0;    // key lines: one past its last byte
};

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

Line ParseLine(std::string_view text, size_t begin, size_t end, size_t next) {
    Line line;
    line.begin = begin;
    line.end = end;
    line.next = next;
    size_t start = begin;
    if (begin == 0 && text.substr(0, kUtf8Bom.size()) == kUtf8Bom) start = kUtf8Bom.size();
    while (start < end && IsSpace(text[start])) ++start;
    size_t stop = end;
    while (stop > start && IsSpace(text[stop - 1])) --stop;
    if (start == stop) return line;
    const std::string_view content = text.substr(start, stop - start);
    if (content.front() == '[') {
        const size_t close = content.rfind(']');
        if (close != 0 && close != std::string_view::npos) {
            line.kind = LineKind::Section;
            line.name = Trim(content.substr(1, close - 1));
            return line;
        }
    }
    const size_t eq = content.find('=');
    if (eq == std::string_view::npos) return line;
    line.kind = LineKind::Key;
    line.name = Trim(content.substr(0, eq));
    size_t value = start + eq + 1;
    while (value < stop && IsSpace(text[value])) ++value;
    line.valueBegin = value;
    line.valueEnd = stop;
    return line;
}

std::vector<Line> SplitLines(std::string_view text) {
    std::vector<Line> lines;
    size_t begin = 0;
    while (begin < text.size()) {
        const size_t nl = text.find('\n', begin);
        const size_t next = nl == std::string_view::npos ? text.size() : nl + 1;
        size_t end = nl == std::string_view::npos ? text.size() : nl;
        if (end > begin && text[end - 1] == '\r') --end;
        lines.push_back(ParseLine(text, begin, end, next));
        begin = next;
    }
    return lines;
}

// Where a section sits among the lines: its header and one past its last line.
struct SectionSpan {
    size_t header = 0, stop = 0;
};

std::optional<SectionSpan> FindSection(const std::vector<Line>& lines, std::string_view name) {
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind != LineKind::Section || !SameName(lines[i].name, name)) continue;
        size_t stop = i + 1;
        while (stop < lines.size() && lines[stop].kind != LineKind::Section) ++stop;
        return SectionSpan{i, stop};
    }
    return std::nullopt;
}

std::optional<size_t> FindKey(const std::vector<Line>& lines, SectionSpan span, std::string_view key) {
    for (size_t i = span.header + 1; i < span.stop; ++i)
        if (lines[i].kind == LineKind::Key && SameName(lines[i].name, key)) return i;
    return std::nullopt;
}

// The line break the file already uses; Windows' own when it has none yet.
std::string_view LineBreakOf(std::string_view text) {
    const size_t nl = text.find('\n');
    if (nl == std::string_view::npos) return "\r\n";
    return nl > 0 && text[nl - 1] == '\r' ? "\r\n" : "\n";
}

bool EndsWithBreak(std::string_view text) { return text.empty() || text.back() == '\n'; }

std::optional<std::string> ReadWholeFile(const std::string& path) {
    std::ifstream in(fs::path(path), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream contents;
    contents << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(contents).str();
}

// A name for the temporary file that no other writer picks at the same time.
fs::path TemporaryBeside(const fs::path& target) {
    const auto stamp = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    const uint64_t thread = std::hash<std::thread::id>{}(std::this_thread::get_id());
    std::ostringstream name;
    name << target.filename().string() << '.' << std::hex << (stamp ^ (thread << 1)) << ".tmp";
    return target.parent_path() / name.str();
}

bool IsReadOnly(const fs::path& file) {
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (ec || !fs::exists(status)) return false;
    return (status.permissions() & fs::perms::owner_write) == fs::perms::none;
}

bool ReplaceFile(const std::string& path, std::string_view contents) {
    std::error_code ec;
    fs::path target{path};
    // Write through a link to the file it names, not over the link.
    if (fs::is_symlink(target, ec)) {
        const fs::path resolved = fs::canonical(target, ec);
        if (ec) return false;
        target = resolved;
    }
    if (fs::is_directory(target, ec) || IsReadOnly(target)) return false;
    const fs::path temporary = TemporaryBeside(target);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
        out.close();
        if (!out) {
            fs::remove(temporary, ec);
            return false;
        }
    }
    const fs::file_status old_status = fs::status(target, ec);
    if (!ec && fs::exists(old_status)) fs::permissions(temporary, old_status.permissions(), ec);
    fs::rename(temporary, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return false;
    }
    return true;
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

std::optional<std::string> FindValue(std::string_view text, std::string_view section, std::string_view key) {
    section = Trim(section);
    key = Trim(key);
    const std::vector<Line> lines = SplitLines(text);
    const std::optional<SectionSpan> span = FindSection(lines, section);
    if (!span) return std::nullopt;
    const std::optional<size_t> found = FindKey(lines, *span, key);
    if (!found) return std::nullopt;
    const Line& line = lines[*found];
    return std::string(text.substr(line.valueBegin, line.valueEnd - line.valueBegin));
}

int ValueToInt(std::string_view value, int default_value) {
    // A value in matching quotes is read without them.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    // The Windows function reads the value into a buffer of 30 characters.
    value = value.substr(0, 29);
    if (value.empty()) return default_value;

    size_t i = 0;
    while (i < value.size() && static_cast<unsigned char>(value[i]) <= ' ') ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
    uint32_t base = 10;
    if (i + 1 < value.size() && value[i] == '0') {
        const char prefix = value[i + 1];
        base = prefix == 'x' ? 16 : prefix == 'o' ? 8 : prefix == 'b' ? 2 : 10;
        if (base != 10) i += 2;
    }
    uint32_t total = 0;
    for (; i < value.size(); ++i) {
        const char c = value[i];
        uint32_t digit = 99;
        if (c >= '0' && c <= '9')
            digit = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'z')
            digit = static_cast<uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'Z')
            digit = static_cast<uint32_t>(c - 'A' + 10);
        if (digit >= base) break;
        total = total * base + digit;  // wraps in 32 bits, as the system's routine does
    }
    if (negative) total = 0u - total;
    return static_cast<int>(total);
}

std::string SetValue(std::string_view text, std::string_view section, std::string_view key, std::string_view value) {
    section = Trim(section);
    key = Trim(key);
    const std::vector<Line> lines = SplitLines(text);
    const std::string_view line_break = LineBreakOf(text);
    std::string out;
    out.reserve(text.size() + section.size() + key.size() + value.size() + 8);

    const std::optional<SectionSpan> span = FindSection(lines, section);
    if (!span) {
        out.append(text);
        if (!EndsWithBreak(text)) out.append(line_break);
        out.append("[").append(section).append("]").append(line_break);
        out.append(key).append("=").append(value).append(line_break);
        return out;
    }
    if (const std::optional<size_t> found = FindKey(lines, *span, key)) {
        // Keep the line's own spelling and spacing up to the old value.
        const Line& line = lines[*found];
        out.append(text.substr(0, line.valueBegin));
        out.append(value);
        out.append(text.substr(line.end));
        return out;
    }
    // A new key goes after the section's last non-blank line.
    size_t last = span->header;
    for (size_t i = span->header + 1; i < span->stop; ++i)
        if (lines[i].kind != LineKind::Other ||
            !Trim(text.substr(lines[i].begin, lines[i].end - lines[i].begin)).empty())
            last = i;
    const size_t insert_at = lines[last].next;
    out.append(text.substr(0, insert_at));
    if (!EndsWithBreak(out)) out.append(line_break);
    out.append(key).append("=").append(value).append(line_break);
    out.append(text.substr(insert_at));
    return out;
}

int ReadIntFromFile(const std::string& path, std::string_view section, std::string_view key, int default_value) {
    const std::optional<std::string> text = ReadWholeFile(path);
    if (!text) return default_value;
    const std::optional<std::string> value = FindValue(*text, section, key);
    if (!value) return default_value;
    return ValueToInt(*value, default_value);
}

bool WriteStringToFile(const std::string& path, std::string_view section, std::string_view key,
                       std::string_view value) {
    // A line break in a name or value would split it into lines of its own.
    if (path.empty() || Trim(section).empty() || Trim(key).empty() || HasLineBreak(section) || HasLineBreak(key) ||
        HasLineBreak(value))
        return false;
    std::optional<std::string> old_text = ReadWholeFile(path);
    if (!old_text) {
        // A file that exists but cannot be read must not be replaced by one
        // holding only this key.
        std::error_code ec;
        if (fs::exists(fs::path(path), ec) || ec) return false;
        old_text.emplace();
    }
    return ReplaceFile(path, SetValue(*old_text, section, key, value));
}

}  // namespace lunsen::ini
