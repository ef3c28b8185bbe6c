#include "cli/stored_defaults.h"

#include <fstream>
#include <iterator>
#include <optional>

#include "cli/render_options.h"
#include "os/ini_file.h"

namespace lunsen::cli {

namespace {

std::string Joined(const std::vector<std::string>& items) {
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) text += (i ? ", " : "") + items[i];
    return text;
}

// A stored value of the INI file: its section and key as the plug-in reads
// them, and the range it accepts (a slider's from its parameter).
struct StoredKey {
    const char* section;
    const char* key;
    std::optional<ParamId> slider;
    int validMin, validMax;
};
constexpr StoredKey kStoredKeys[] = {
    {"defaults", "ColorThreshold", kIdColorThreshold, 0, 0},
    {"defaults", "Softness", kIdSoftness, 0, 0},
    {"defaults", "Bias", kIdBias, 0, 0},
    {"defaults", "ColorkeyEnable", std::nullopt, 0, 1},
    {"defaults", "KeycolorR", std::nullopt, 0, 255},
    {"defaults", "KeycolorG", std::nullopt, 0, 255},
    {"defaults", "KeycolorB", std::nullopt, 0, 255},
    {"defaults", "ColorkeyThreshold", kIdColorkeyThreshold, 0, 0},
    {"defaults", "ColorkeyInvert", std::nullopt, 0, 1},
    {"ui", "ColorkeyGroup", std::nullopt, 0, 1},
};

}  // namespace

std::string StoredDefaultsNotice(const StoredDefaults& stored) {
    if (stored.changes.empty() && stored.ignored.empty()) return {};
    std::string line = "lunsen: " + stored.iniPath;
    if (!stored.changes.empty()) line += " sets the defaults " + Joined(stored.changes);
    if (!stored.ignored.empty()) {
        line += (stored.changes.empty() ? " ignores " : " and ignores ") + Joined(stored.ignored);
        if (stored.changes.empty()) return line + ": the factory defaults stand";
    }
    return line + "; --factory-defaults renders without them";
}

std::vector<std::string> IgnoredStoredValues(const std::string& path,
                                             const std::vector<ParamDefinition>& definitions) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::string> ignored;
    for (const StoredKey& stored : kStoredKeys) {
        const std::optional<std::string> found = ini::FindValue(text, stored.section, stored.key);
        if (!found || found->empty()) continue;  // the default stands, as asked
        int validMin = stored.validMin, validMax = stored.validMax;
        if (stored.slider) {
            bool known = false;
            for (const ParamDefinition& d : definitions)
                if (d.id == *stored.slider && d.type == PF_Param_SLIDER) {
                    validMin = d.validMin, validMax = d.validMax, known = true;
                }
            if (!known) continue;
        }
        const int value = ini::ValueToInt(*found, validMin);
        if (value < validMin || value > validMax)
            ignored.push_back(std::string(stored.key) + "=" + std::to_string(value) + " (outside " +
                              std::to_string(validMin) + ".." + std::to_string(validMax) + ")");
    }
    return ignored;
}

}  // namespace lunsen::cli
