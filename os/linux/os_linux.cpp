// The native (non-Windows) build's answers: our own INI code, the command
// line from /proc, the code page from the locale, no keyboard state and no
// module handles.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string_view>

#include "os/ini_file.h"
#include "os/os.h"
#include "os/system.h"

namespace lunsen::os {
namespace {

bool ContainsNoCase(std::string_view text, std::string_view word) {
    if (word.size() > text.size()) return false;
    for (size_t i = 0; i + word.size() <= text.size(); ++i) {
        size_t j = 0;
        for (; j < word.size(); ++j) {
            char c = text[i + j];
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            if (c != word[j]) break;
        }
        if (j == word.size()) return true;
    }
    return false;
}

// The locale name that governs character handling, looked up the way
// setlocale(LC_CTYPE, "") does, without changing the process's locale.
std::string_view CtypeLocaleName() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return value;
    }
    return "C";
}

}  // namespace

int ReadIniInt(const std::string& path, const char* section, const char* key, int default_value) {
    return ini::ReadIntFromFile(path, section, key, default_value);
}

bool WriteIniString(const std::string& path, const char* section, const char* key, const char* value) {
    return ini::WriteStringToFile(path, section, key, value);
}

// /proc/self/cmdline holds the arguments separated by zero bytes; they are
// joined with spaces, and an argument holding a space or tab (or an empty
// one) is put in double quotes, as a Windows command line would show it.
std::string system::CommandLine() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string raw{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string line;
    size_t begin = 0;
    while (begin < raw.size()) {
        size_t end = raw.find('\0', begin);
        if (end == std::string::npos) end = raw.size();
        const std::string_view arg(raw.data() + begin, end - begin);
        if (!line.empty()) line += ' ';
        if (arg.empty() || arg.find_first_of(" \t") != std::string_view::npos)
            line.append("\"").append(arg).append("\"");
        else
            line.append(arg);
        begin = end + 1;
    }
    return line;
}

// Chinese and Japanese locales map to the code pages Windows gives them
// (936 for GBK and the other mainland encodings, 932 for Shift-JIS);
// everything else to Western 1252.
unsigned system::AnsiCodePage() {
    const std::string_view name = CtypeLocaleName();
    if (ContainsNoCase(name, "ZH_CN") || ContainsNoCase(name, "ZH_SG") || ContainsNoCase(name, "GBK") ||
        ContainsNoCase(name, "GB2312") || ContainsNoCase(name, "GB18030"))
        return 936;
    if (ContainsNoCase(name, "JA_JP") || ContainsNoCase(name, "SJIS") || ContainsNoCase(name, "SHIFT_JIS") ||
        ContainsNoCase(name, "SHIFT-JIS"))
        return 932;
    return 1252;
}

bool system::ShiftKeyPressed() { return false; }

}  // namespace lunsen::os
