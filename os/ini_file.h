// Our own INI reader and writer, behaving like the Windows private-profile
// functions for what the plug-in stores: integer reads with a default, and
// string writes that create the file and section when needed. It uses only
// the C++ standard library, so both builds compile it (the Windows tests run
// it beside the real functions and check that they agree).
//
// Reading, as GetPrivateProfileIntA does it:
//  - section and key names compare without regard to ASCII case; whitespace
//    around names and values is ignored; only the first section of a name is
//    searched, and the first key of a name in it counts;
//  - a missing file, section or key, or an empty value, gives the default;
//  - a value in matching single or double quotes loses the quotes, and only
//    its first 29 characters are looked at (the Windows function reads the
//    value into a 30-character buffer);
//  - the value converts like the system's string-to-integer routine: leading
//    whitespace, an optional sign, an optional base prefix 0x, 0o or 0b, then
//    digits up to the first character that is not one; nothing numeric gives
//    0 ("12abc" is 12, "abc" is 0); arithmetic wraps in 32 bits.
// Writing replaces the value of the key in place and keeps every other byte
// of the file; a new key goes after the last line of its section, a new
// section at the end of the file. The file is replaced atomically (a
// temporary file beside it, then a rename), so a crash never leaves half of
// it; when it cannot be written (read-only file or folder, missing folder)
// it stays as it was.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace lunsen::ini {

// The value of `key` in `section` of INI `text`, trimmed, or nullopt.
std::optional<std::string> FindValue(std::string_view text, std::string_view section, std::string_view key);

// How GetPrivateProfileIntA turns a found value into an integer.
int ValueToInt(std::string_view value, int default_value);

// `text` with `key` in `section` set to `value`.
std::string SetValue(std::string_view text, std::string_view section, std::string_view key, std::string_view value);

int ReadIntFromFile(const std::string& path, std::string_view section, std::string_view key, int default_value);

// False when the file could not be written; it is then unchanged.
bool WriteStringToFile(const std::string& path, std::string_view section, std::string_view key, std::string_view value);

}  // namespace lunsen::ini
