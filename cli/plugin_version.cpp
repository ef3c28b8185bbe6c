/*
 * Splits a packed version number into its fields by shift and mask, and words it for display.
 */
#include "cli/plugin_version.h"

namespace lunsen::cli {

PluginVersion DecodePluginVersion(uint32_t packed) {
    // For example, 544261 is 524288 + 18432 + 1536 + 5, which gives 1.0.9, stage 3, build 5.
    return PluginVersion{(packed >> 19) & 0x1fff, (packed >> 15) & 0xf, (packed >> 11) & 0xf, (packed >> 9) & 0x3,
                         packed & 0x1ff};
}

std::string FormatPluginVersion(uint32_t packed) {
    static constexpr const char* kStages[] = {"develop", "alpha", "beta", "release"};
    const PluginVersion v = DecodePluginVersion(packed);
    std::string text = std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.bugfix);
    if (v.stage != 3) text += std::string(" ") + kStages[v.stage];
    return text + " (build " + std::to_string(v.build) + ")";
}

}  // namespace lunsen::cli
