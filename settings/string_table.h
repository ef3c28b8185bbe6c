// The built-in texts and the pieces of the language rule, as pure functions
// so they can be checked without the process-wide parse.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

namespace lunsen {

struct StringEntry {
    int32_t id;
    const char* primary;    // never null
    const char* alternate;  // null when the entry has one language only
};

// Every entry, in table order.
std::span<const StringEntry> StringTable();

// The first entry with this id, or null.
const StringEntry* FindString(int32_t id);

// The language option's code as "-L" sets it: the last four characters of its
// value, upper-cased; "JP" gives 0x4A50. 0 when the line has no -L option.
inline constexpr uint32_t kLanguageJapanese = 0x4A50;  // "JP"
uint32_t ParseLanguageOption(std::string_view command_line);

// The text of `entry` for this language code and ANSI code page.
const char* SelectText(const StringEntry& entry, uint32_t language_code, unsigned code_page);

// The process's language code, parsed from its command line at first use.
uint32_t LanguageCode();

}  // namespace lunsen
