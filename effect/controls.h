// The effect's controls, described once. Every front end takes from here
// what it shows of a control: the After Effects parameter (settings/), the
// renderer's options (cli/), the frei0r parameters and the GEGL properties
// (adapters/), the stored defaults' INI keys and the README's tables (which
// a test compares with this). A row is one control, in the order After
// Effects receives them; ids are saved in projects and never change.
//
// The values of all controls travel as one ControlValues record, in the
// controls' own units.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace lunsen::effect {

// The values of the controls, in row order (the colour as three channels).
// Checkboxes hold 0 (off) or 1 (on).
struct ControlValues {
    int32_t threshold;
    int32_t softness;
    int32_t bias;
    int32_t keyEnable;
    int32_t keyRed, keyGreen, keyBlue;
    int32_t keyThreshold;
    int32_t keyInvert;

    bool operator==(const ControlValues&) const = default;
};

using ValueField = int32_t ControlValues::*;

enum class ControlKind { kSlider, kCheckbox, kColor, kGroupStart, kGroupEnd };

struct ValueRange {
    int32_t min, max;
};

struct Control {
    int32_t id;  // After Effects' parameter id, as saved in projects
    ControlKind kind;
    // After Effects: the string table entries of the name and, for a
    // checkbox, of the text beside the box (-1: none).
    int32_t aeName, aeSideText;
    // The values it accepts (a colour: each channel) and, for a slider, the
    // range the slider shows.
    ValueRange valid, slider;
    // The factory default of each value (the colour: red, green, blue).
    std::array<int32_t, 3> factory;
    // The ControlValues fields and the INI keys (section "defaults") of its
    // values.
    std::array<ValueField, 3> values;
    std::array<const char*, 3> iniKeys;
    // lunsen render: the option, what follows it in the help ("" for a
    // flag) and its help text; {range} and {default} stand for what the
    // loaded plug-in registers. nullptr: no option of its own.
    const char* cliOption;
    const char* cliValue;
    const char* cliHelp;
    // frei0r: the parameter's name and the start of its explanation; the
    // mapping, range and default follow it, then frei0rNote inside the
    // brackets.
    const char* frei0rName;
    const char* frei0rHelp;
    const char* frei0rNote;
    // GEGL: the property's name (as in C; hosts write '_' as '-').
    const char* geglName;
    // The label and the one-line description the open hosts show (GEGL,
    // OpenFX, the Toonz hosts).
    const char* label;
    const char* description;
    // OpenFX and the Toonz hosts: the parameter's name, by which their
    // projects and scene files store its value, so it never changes.
    const char* paramName;

    constexpr size_t valueCount() const {
        size_t n = 0;
        for (ValueField f : values) n += f != nullptr;
        return n;
    }
};

// String table entries of the names (settings/strings.h keeps them by name).
namespace ae {
inline constexpr int32_t kThresholdName = 2, kSoftnessName = 3, kKeyEnableName = 4, kKeyEnableText = 5,
                         kKeyColorName = 6, kKeyGroupName = 7, kKeyThresholdName = 8, kInvertName = 9, kInvertText = 10,
                         kBiasName = 11;
}  // namespace ae

// clang-format off
inline constexpr std::array<Control, 9> kControls{{
    // Colour difference above which two neighbouring pixels count as an edge.
    {1, ControlKind::kSlider, ae::kThresholdName, -1, {1, 255}, {1, 255}, {10},
     {&ControlValues::threshold}, {"ColorThreshold"},
     "--threshold", "N",
     "colour difference, {range}, above which neighbouring\npixels form an edge (default {default})",
     "threshold", "Colour difference that makes an edge", "",
     "threshold", "Colour threshold", "How different two neighbours must be to count as an edge", "threshold"},
    // How far the blending reaches along a run, in percent; 0 copies only.
    {2, ControlKind::kSlider, ae::kSoftnessName, -1, {0, 100}, {0, 100}, {70},
     {&ControlValues::softness}, {"Softness"},
     "--softness", "N",
     "how far smoothing reaches along an edge, {range};\n0 turns smoothing off (default {default})",
     "softness", "How far blends reach along a step", "; 0 copies",
     "softness", "Softness", "How far the blending reaches along a step, in percent; 0 turns smoothing off", "softness"},
    // The shape of the blend ramps. Its id is 7, though it is the third control.
    {7, ControlKind::kSlider, ae::kBiasName, -1, {0, 100}, {0, 100}, {0},
     {&ControlValues::bias}, {"Bias"},
     "--bias", "N", "shape of the blend ramps, {range} (default {default})",
     "bias", "Shape of the blend ramps", "",
     "bias", "Bias", "The shape of the blend ramps", "bias"},
    // The colour key's four controls, in a group of their own in After
    // Effects when the stored settings ask for one.
    {1000, ControlKind::kGroupStart, ae::kKeyGroupName, -1, {0, 0}, {0, 0}, {}, {}, {},
     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // Colour key on or off. The renderer turns it on with --key.
    {3, ControlKind::kCheckbox, ae::kKeyEnableName, ae::kKeyEnableText, {0, 1}, {0, 0}, {0},
     {&ControlValues::keyEnable}, {"ColorkeyEnable"},
     nullptr, nullptr, nullptr,
     "key", "Colour key: make the key colour transparent before smoothing", "",
     "key", "Colour key", "Make the key colour transparent before smoothing", "keyEnable"},
    // The key colour, on the 8-bit scale.
    {4, ControlKind::kColor, ae::kKeyColorName, -1, {0, 255}, {0, 255}, {255, 255, 255},
     {&ControlValues::keyRed, &ControlValues::keyGreen, &ControlValues::keyBlue},
     {"KeycolorR", "KeycolorG", "KeycolorB"},
     "--key", "R,G,B | --key '#RRGGBB'",
     "turn the colour key on with this key colour: pixels of\nthat colour become transparent before smoothing, so the\n"
     "borders of the removed areas come out smooth\n({default})",
     "key_color", "Key colour", "",
     "key_color", "Key colour", "The colour the key removes (or, inverted, keeps)", "keyColor"},
    // The largest colour distance still counted as the key colour.
    {5, ControlKind::kSlider, ae::kKeyThresholdName, -1, {0, 255}, {0, 255}, {0},
     {&ControlValues::keyThreshold}, {"ColorkeyThreshold"},
     "--key-threshold", "N",
     "largest colour distance, {range}, still counted as the\nkey colour (default {default}); needs --key. The distance is\n"
     "|R-r| + |G-g| + |B-b| on the 8-bit scale, compared at\nthe render depth: 0 asks for the exact colour, which\n"
     "16-bit and float files rarely hold; try 1 there",
     "key_threshold", "Largest distance still counted as the key colour", "",
     "key_threshold", "Key threshold", "Largest colour distance still counted as the key colour", "keyThreshold"},
    // Keep only the key colour instead of removing it.
    {6, ControlKind::kCheckbox, ae::kInvertName, ae::kInvertText, {0, 1}, {0, 0}, {0},
     {&ControlValues::keyInvert}, {"ColorkeyInvert"},
     "--invert", "", "keep only the key colour instead; needs --key",
     "invert", "Invert the key: keep only the key colour", "",
     "invert", "Invert key", "Keep only the key colour", "keyInvert"},
    {1001, ControlKind::kGroupEnd, -1, -1, {0, 0}, {0, 0}, {}, {}, {},
     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
}};
// clang-format on

// The one setting that is not a control: whether the colour key's controls
// sit in a group (section "ui"; 1 grouped, 0 not).
struct GroupingSetting {
    const char* section;
    const char* iniKey;
    int32_t factory;
    ValueRange valid;
};
inline constexpr GroupingSetting kGrouping{"ui", "ColorkeyGroup", 1, {0, 1}};
inline constexpr const char* kDefaultsSection = "defaults";

// The control with this id (ids are unique, below).
constexpr const Control& ControlById(int32_t id) {
    for (const Control& c : kControls)
        if (c.id == id) return c;
    throw "no control with this id";  // not a constant expression: fails the build
}

// The ids, by name, for the code that handles one control by itself.
inline constexpr int32_t kThresholdId = 1, kSoftnessId = 2, kKeyEnableId = 3, kKeyColorId = 4, kKeyThresholdId = 5,
                         kKeyInvertId = 6, kBiasId = 7, kGroupStartId = 1000, kGroupEndId = 1001;

// The values a new instance holds: every control's factory default.
inline constexpr ControlValues kFactoryValues = [] {
    ControlValues v{};
    for (const Control& c : kControls)
        for (size_t i = 0; i < c.values.size(); ++i)
            if (c.values[i]) v.*c.values[i] = c.factory[i];
    return v;
}();

// One value of a control: the control, which of its values it is (a
// colour's channel: 0 red, 1 green, 2 blue) and its ControlValues field.
struct ControlValue {
    const Control* control;
    size_t index;
    ValueField field;
};

// Every value of every control, in row order: the order of the values of
// hosts that hand them as one list (the GEGL operation's C side).
inline constexpr size_t kValueCount = [] {
    size_t n = 0;
    for (const Control& c : kControls) n += c.valueCount();
    return n;
}();
inline constexpr std::array<ControlValue, kValueCount> kValueList = [] {
    std::array<ControlValue, kValueCount> out{};
    size_t n = 0;
    for (const Control& c : kControls)
        for (size_t i = 0; i < c.valueCount(); ++i) out[n++] = ControlValue{&c, i, c.values[i]};
    return out;
}();

// The description's own consistency: ids unique, each ControlValues field
// carried by exactly one control, the named ids those of their controls,
// every default inside its control's range.
inline constexpr bool kControlsAreConsistent = [] {
    size_t fields = 0;
    for (size_t i = 0; i < kControls.size(); ++i) {
        const Control& a = kControls[i];
        for (size_t j = i + 1; j < kControls.size(); ++j)
            if (a.id == kControls[j].id) return false;
        for (size_t f = 0; f < a.values.size(); ++f) {
            if (!a.values[f]) continue;
            ++fields;
            if (a.factory[f] < a.valid.min || a.factory[f] > a.valid.max) return false;
            if (!a.iniKeys[f]) return false;
        }
    }
    return fields * sizeof(int32_t) == sizeof(ControlValues) &&
           ControlById(kThresholdId).values[0] == &ControlValues::threshold &&
           ControlById(kSoftnessId).values[0] == &ControlValues::softness &&
           ControlById(kBiasId).values[0] == &ControlValues::bias &&
           ControlById(kKeyEnableId).values[0] == &ControlValues::keyEnable &&
           ControlById(kKeyColorId).values[0] == &ControlValues::keyRed &&
           ControlById(kKeyThresholdId).values[0] == &ControlValues::keyThreshold &&
           ControlById(kKeyInvertId).values[0] == &ControlValues::keyInvert &&
           ControlById(kGroupStartId).kind == ControlKind::kGroupStart &&
           ControlById(kGroupEndId).kind == ControlKind::kGroupEnd && kGrouping.factory >= kGrouping.valid.min &&
           kGrouping.factory <= kGrouping.valid.max;
}();
static_assert(kControlsAreConsistent);

}  // namespace lunsen::effect
