// The plug-in property list (PiPL) the host reads before loading the library:
// display name, category, entry point, versions and the global flags, which
// must agree with what GLOBAL_SETUP reports.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "hostbase/plugin_identity.h"

namespace lunsen {

inline constexpr int kPiplResourceId = 16000;
inline constexpr int kPiplLanguage = 1033;  // English (United States)
inline constexpr int kPiplPropertyCount = 12;

namespace pipl_detail {

inline void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xffff);
    Put16(out, v >> 16);
}
// Four-character codes are stored byte-reversed ("8BIM" as "MIB8").
inline void PutReversedCode(std::vector<uint8_t>& out, std::string_view code) {
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(code[i]));
}
inline void PadTo4(std::vector<uint8_t>& data) {
    while (data.size() % 4) data.push_back(0);
}

// One property: vendor, key, id 0, data length, data padded to 4 bytes.
// `counted` is the data length written, which for most data includes the
// padding and for the 16-bit eINF value does not.
inline void PutProperty(std::vector<uint8_t>& out, std::string_view key, std::vector<uint8_t> data,
                        bool length_counts_padding = true) {
    const uint32_t raw = static_cast<uint32_t>(data.size());
    PadTo4(data);
    PutReversedCode(out, "8BIM");
    PutReversedCode(out, key);
    Put32(out, 0);
    Put32(out, length_counts_padding ? static_cast<uint32_t>(data.size()) : raw);
    out.insert(out.end(), data.begin(), data.end());
}

inline std::vector<uint8_t> PascalString(std::string_view text) {
    std::vector<uint8_t> data{static_cast<uint8_t>(text.size())};
    data.insert(data.end(), text.begin(), text.end());
    return data;
}
inline std::vector<uint8_t> CString(std::string_view text) {
    std::vector<uint8_t> data(text.begin(), text.end());
    data.push_back(0);
    return data;
}
inline std::vector<uint8_t> Word32(uint32_t v) {
    std::vector<uint8_t> data;
    Put32(data, v);
    return data;
}
inline std::vector<uint8_t> TwoWords16(uint32_t a, uint32_t b) {
    std::vector<uint8_t> data;
    Put16(data, a);
    Put16(data, b);
    return data;
}

}  // namespace pipl_detail

inline std::vector<uint8_t> BuildPiplBytes() {
    using namespace pipl_detail;
    std::vector<uint8_t> out;
    Put16(out, 1);                   // resource version word
    Put32(out, 0);                   // list version
    Put32(out, kPiplPropertyCount);  // property count
    std::vector<uint8_t> kind;
    PutReversedCode(kind, "eFKT");  // an After Effects effect
    PutProperty(out, "kind", kind);
    PutProperty(out, "name", PascalString("lunsen"));
    PutProperty(out, "catg", PascalString("KORVA"));
    PutProperty(out, "8664", CString("EntryPointFunc"));
    PutProperty(out, "ePVR", TwoWords16(2, 0));
    PutProperty(out, "eSVR", TwoWords16(kEffectSpecMajor, kEffectSpecMinor));
    PutProperty(out, "eVER", Word32(kPluginVersion));
    std::vector<uint8_t> info;
    Put16(info, 0);
    PutProperty(out, "eINF", info, /*length_counts_padding=*/false);
    PutProperty(out, "eGLO", Word32(static_cast<uint32_t>(kGlobalOutFlags)));
    PutProperty(out, "eGL2", Word32(static_cast<uint32_t>(kGlobalOutFlags2)));
    PutProperty(out, "eMNA", PascalString("KORVA LUNSEN"));
    PutProperty(out, "aeFL", Word32(0));
    return out;
}

}  // namespace lunsen
