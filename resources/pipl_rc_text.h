// The text of pipl.rc, the resource script of a given PiPL byte string, which
// the build writes into its tree: 16-bit words in little-endian order, which
// is how the resource compiler stores them.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace lunsen {

inline std::string PiplResourceScript(const std::vector<uint8_t>& bytes) {
    std::string text =
        "// Written by tools/gen_pipl_rc from resources/pipl_bytes.h at build time.\n"
        "LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US\n"
        "16000 PIPL\nBEGIN\n";
    char word[16];
    for (size_t i = 0; i < bytes.size(); i += 2) {
        const unsigned value = bytes[i] | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0);
        std::snprintf(word, sizeof word, "0x%04X", value);
        text += (i % 16 == 0) ? "    " : " ";
        text += word;
        text += (i + 2 < bytes.size()) ? "," : "";
        if (i % 16 == 14 || i + 2 >= bytes.size()) text += "\n";
    }
    text += "END\n";
    return text;
}

}  // namespace lunsen
