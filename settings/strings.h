// The localised texts and the language rule.
#pragma once
#include <cstdint>

namespace lunsen {

// The entries of the string table, by what they are.
enum class StringId : int32_t {
    kEffectName = 0,
    kLegalNotice = 1,
    kThresholdName = 2,
    kSoftnessName = 3,
    kKeyEnableName = 4,
    kKeyEnableText = 5,  // beside the checkbox
    kKeyColorName = 6,
    kKeyGroupName = 7,
    kKeyThresholdName = 8,
    kInvertName = 9,
    kInvertText = 10,  // beside the checkbox
    kBiasName = 11,
    kOptionsTitle = 12,
    kOptionsGroupKeys = 13,
    kOptionsStoreCurrent = 14,
    kOptionsRestoreFactory = 15,
};

inline constexpr int32_t Id(StringId id) { return static_cast<int32_t>(id); }

// The text of entry `id` by the language rule; "-" for an unknown id. The
// pointer stays valid for the life of the library.
const char* GetString(int32_t id);
inline const char* GetString(StringId id) { return GetString(Id(id)); }
// Parses the host's command line for the -L option, once per process.
void ParseHostCommandLine();

}  // namespace lunsen
