/*
 * Finds the stored INI values that lie outside their controls' ranges, and words the line that
 * reports what the file did. A table built at compile time from the effect's controls lists each
 * key with its range. IgnoredStoredValues walks that table, taking slider ranges from the
 * definitions passed in, and StoredDefaultsNotice joins finished texts without reading the file.
 */
#include "cli/stored_defaults.h"

#include <array>
#include <fstream>
#include <iterator>
#include <optional>

#include "cli/render_options.h"
#include "effect/controls.h"
#include "os/ini_file.h"

namespace lunsen::cli {

namespace {

std::string Joined(const std::vector<std::string>& items) {
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) text += (i ? ", " : "") + items[i];
    return text;
}

// A stored value of the INI file: its section and key as the plug-in reads
// them (the effect's description), and the range it accepts (a slider's
// from its parameter as the plug-in registers it).
struct StoredKey {
    const char* section;
    const char* key;
    std::optional<ParamId> slider;
    int validMin, validMax;
};
// Counted by the same loop that fills the table, because an array size must be a constant; the two
// must stay in step.
constexpr size_t kStoredKeyCount = [] {
    size_t n = 1;  // the grouping
    for (const effect::Control& c : effect::kControls) n += c.valueCount();
    return n;
}();
constexpr std::array<StoredKey, kStoredKeyCount> kStoredKeys = [] {
    std::array<StoredKey, kStoredKeyCount> out{};
    size_t n = 0;
    for (const effect::Control& c : effect::kControls)
        for (size_t i = 0; i < c.valueCount(); ++i) {
            const bool slider = c.kind == effect::ControlKind::kSlider;
            // A control with several values gets one entry for each key, all with the same range.
            // A slider's 0 and 0 are placeholders, replaced from its definition before use.
            out[n++] = StoredKey{effect::kDefaultsSection, c.iniKeys[i],
                                 slider ? std::optional<ParamId>(static_cast<ParamId>(c.id)) : std::nullopt,
                                 slider ? 0 : c.valid.min, slider ? 0 : c.valid.max};
        }
    out[n] = StoredKey{effect::kGrouping.section, effect::kGrouping.iniKey, std::nullopt, effect::kGrouping.valid.min,
                       effect::kGrouping.valid.max};
    return out;
}();

}  // namespace

// With Bias=500 ignored and no changes, the line ends in "ignores Bias=500 (outside 0..100): the
// factory defaults stand"; with changes as well, it joins both parts with "and" and names the
// option instead.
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

// A file that cannot be opened gives an empty list, the same as one with nothing out of range.
std::vector<std::string> IgnoredStoredValues(const std::string& path, const std::vector<ParamDefinition>& definitions) {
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
            // Without a slider definition of this id there is no range to judge by, so the value
            // is not reported.
            if (!known) continue;
        }
        const int value = ini::ValueToInt(*found, validMin);
        // Both ends are accepted: for 0..100, a value of 100 passes and 101 is listed.
        if (value < validMin || value > validMax)
            ignored.push_back(std::string(stored.key) + "=" + std::to_string(value) + " (outside " +
                              std::to_string(validMin) + ".." + std::to_string(validMax) + ")");
    }
    return ignored;
}

}  // namespace lunsen::cli
