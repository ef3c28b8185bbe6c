// The host's -L command-line option and the process-wide LanguageCode.
#include <cstdint>
#include <string_view>

#include "os/os.h"
#include "settings/string_table.h"
#include "settings/strings.h"

namespace lunsen {
namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// One pass over the line. An option is a "-" that starts a word (follows a
// space or tab; the line's first character never does); quoted sections,
// such as a program path with spaces, hide whatever they contain.
uint32_t ParseLanguageOption(std::string_view line) {
    uint32_t code = 0;
    bool word_start = false;
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == '"') {
            const size_t close = line.find('"', i + 1);
            if (close == std::string_view::npos) break;  // quoted to the end of the line
            i = close + 1;
            word_start = false;  // what follows the closing quote is still the same word
            continue;
        }
        if (c == '-' && word_start && i + 1 < line.size() && Upper(line[i + 1]) == 'L') {
            i += 2;
            while (i < line.size() && IsBlank(line[i])) ++i;
            // A later -L replaces an earlier one; only the last four
            // characters of the value stay in the 32-bit code.
            code = 0;
            for (; i < line.size() && !IsBlank(line[i]); ++i)
                code = (code << 8) | static_cast<unsigned char>(Upper(line[i]));
            word_start = false;
            continue;
        }
        word_start = IsBlank(c);
        ++i;
    }
    return code;
}

// Parsed once, at first use; the static's initialisation publishes the whole
// value to every thread at once.
uint32_t LanguageCode() {
    static const uint32_t code = ParseLanguageOption(os::CommandLine());
    return code;
}

void ParseHostCommandLine() { (void)LanguageCode(); }

const char* GetString(int32_t id) {
    const StringEntry* entry = FindString(id);
    if (!entry) return "-";
    if (!entry->alternate) return entry->primary;
    return SelectText(*entry, LanguageCode(), os::AnsiCodePage());
}

}  // namespace lunsen
