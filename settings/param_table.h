// The effect's parameters, one row each, in the order the host receives them
// (after its own input layer, position 0). Everything about a parameter is in
// its row: the host's id, type, name, ranges, factory default, flags, group
// membership, the snapshot fields that carry its value, their INI keys and
// its entry in the index table. The parameter setup, the stored defaults, the
// index table's layouts, the value readers, the pre-render record and
// FactoryDefaults are all derived from this table.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "sdk/pf_params.h"
#include "settings/param_snapshot.h"
#include "settings/strings.h"

namespace lunsen {

// Where each parameter sits in the host's parameter array (-1: absent).
struct ParamIndexTable {
    PF_ParamIndex ColorThreshold = -1;
    PF_ParamIndex Softness = -1;
    PF_ParamIndex Bias = -1;
    PF_ParamIndex GroupStart = -1;
    PF_ParamIndex ColorkeyEnable = -1;
    PF_ParamIndex KeyColor = -1;
    PF_ParamIndex ColorkeyThreshold = -1;
    PF_ParamIndex ColorkeyInvert = -1;
    PF_ParamIndex GroupEnd = -1;

    bool operator==(const ParamIndexTable&) const = default;
};

using SnapshotField = int32_t ParamSnapshot::*;
using IndexEntry = PF_ParamIndex ParamIndexTable::*;

struct ParamRow {
    A_long id;                     // the host's stable id, saved in projects
    PF_ParamType type;             // slider, checkbox, colour, group start or end
    bool groupOnly;                // present only with the colour-key group
    std::optional<StringId> name;  // none: the record keeps the previous name
    std::optional<StringId> sideText;   // checkboxes: the text beside the box
    // The values the control accepts: a slider's range, a checkbox's 0 and 1,
    // each colour channel's 0..255. A stored default outside it is not used.
    PF_ParamValue validMin, validMax;
    PF_ParamValue sliderMin, sliderMax; // sliders: the range the slider shows
    // The factory default of each field (the colour: red, green, blue).
    std::array<int32_t, 3> factory;
    PF_ParamFlags flags;  // display flags the definition is added with
    // The ParamSnapshot fields the control carries (the colour carries red,
    // green and blue) and their keys in the INI file's "defaults" section.
    std::array<SnapshotField, 3> fields;
    std::array<const char*, 3> iniKeys;
    IndexEntry index;  // where ParamIndexTable keeps its position
    // When the render paths check the value out, counted from 0 (-1: never).
    // The order is the one the host has always seen.
    int checkoutRank;
};

inline constexpr PF_ParamFlags kCollapsed = PF_ParamFlag_START_COLLAPSED;

inline constexpr std::array<ParamRow, 9> kParamTable{{
    // Colour difference above which two neighbouring pixels count as an edge.
    {1, PF_Param_SLIDER, false, StringId::kThresholdName, {}, 1, 255, 1, 255, {10}, kCollapsed,
     {&ParamSnapshot::ColorThreshold}, {"ColorThreshold"}, &ParamIndexTable::ColorThreshold, 0},
    // How far the blending reaches along a run, in percent; 0 copies only.
    {2, PF_Param_SLIDER, false, StringId::kSoftnessName, {}, 0, 100, 0, 100, {70}, kCollapsed,
     {&ParamSnapshot::Softness}, {"Softness"}, &ParamIndexTable::Softness, 1},
    // The shape of the blend ramps. Its id is 7, though it is the third control.
    {7, PF_Param_SLIDER, false, StringId::kBiasName, {}, 0, 100, 0, 100, {0}, kCollapsed,
     {&ParamSnapshot::Bias}, {"Bias"}, &ParamIndexTable::Bias, 2},
    // Opens expanded.
    {1000, PF_Param_GROUP_START, true, StringId::kKeyGroupName, {}, 0, 0, 0, 0, {}, 0, {}, {},
     &ParamIndexTable::GroupStart, -1},
    // Colour key on (non-zero) or off; the host reports its changes.
    {3, PF_Param_CHECKBOX, false, StringId::kKeyEnableName, StringId::kKeyEnableText, 0, 1, 0, 0,
     {0}, kCollapsed | PF_ParamFlag_SUPERVISE, {&ParamSnapshot::ColorkeyEnable},
     {"ColorkeyEnable"}, &ParamIndexTable::ColorkeyEnable, 5},
    // The key colour, given on the 8-bit scale.
    {4, PF_Param_COLOR, false, StringId::kKeyColorName, {}, 0, 255, 0, 255, {255, 255, 255},
     kCollapsed, {&ParamSnapshot::KeycolorR, &ParamSnapshot::KeycolorG, &ParamSnapshot::KeycolorB},
     {"KeycolorR", "KeycolorG", "KeycolorB"}, &ParamIndexTable::KeyColor, 6},
    // The largest colour distance still counted as the key colour.
    {5, PF_Param_SLIDER, false, StringId::kKeyThresholdName, {}, 0, 255, 0, 255, {0}, kCollapsed,
     {&ParamSnapshot::ColorkeyThreshold}, {"ColorkeyThreshold"},
     &ParamIndexTable::ColorkeyThreshold, 3},
    // Keep only the key colour instead of removing it.
    {6, PF_Param_CHECKBOX, false, StringId::kInvertName, StringId::kInvertText, 0, 1, 0, 0, {0},
     kCollapsed, {&ParamSnapshot::ColorkeyInvert}, {"ColorkeyInvert"},
     &ParamIndexTable::ColorkeyInvert, 4},
    {1001, PF_Param_GROUP_END, true, {}, {}, 0, 0, 0, 0, {}, kCollapsed, {}, {},
     &ParamIndexTable::GroupEnd, -1},
}};

inline constexpr const char* kDefaultsSection = "defaults";

// The one setting that is not a parameter: whether the four key controls sit
// inside a collapsible group. Read at parameter setup; a change takes effect
// at the next start of the host.
struct SettingRow {
    SnapshotField field;
    const char* section;
    const char* iniKey;
    int32_t factory;
    int32_t validMin, validMax;  // 0 ungrouped, 1 grouped
};
inline constexpr SettingRow kGroupSetting{&ParamSnapshot::ColorkeyGroup, "ui", "ColorkeyGroup", 1,
                                          0, 1};

// ---- derived from the table ---------------------------------------------

// The number of values the parameters carry (the colour counts three).
inline constexpr size_t kParamValueCount = [] {
    size_t n = 0;
    for (const ParamRow& row : kParamTable)
        for (SnapshotField field : row.fields) n += field != nullptr;
    return n;
}();

static_assert(sizeof(ParamSnapshot) == (kParamValueCount + 1) * sizeof(int32_t),
              "the snapshot holds every parameter value, then the grouping setting");

// The snapshot fields of the parameters' values, in table order.
inline constexpr std::array<SnapshotField, kParamValueCount> kParamValueFields = [] {
    std::array<SnapshotField, kParamValueCount> out{};
    size_t n = 0;
    for (const ParamRow& row : kParamTable)
        for (SnapshotField field : row.fields)
            if (field) out[n++] = field;
    return out;
}();

// The factory settings: every parameter's factory value and the grouping's.
inline constexpr ParamSnapshot FactoryDefaults = [] {
    ParamSnapshot s{};
    for (const ParamRow& row : kParamTable)
        for (size_t i = 0; i < row.fields.size(); ++i)
            if (row.fields[i]) s.*row.fields[i] = row.factory[i];
    s.*kGroupSetting.field = kGroupSetting.factory;
    return s;
}();

// The positions of the parameters in the host's array with or without the
// group: in table order from 1, the input layer being 0.
constexpr ParamIndexTable LayoutOf(bool grouped) {
    ParamIndexTable layout{};
    PF_ParamIndex position = 1;
    for (const ParamRow& row : kParamTable)
        if (grouped || !row.groupOnly) layout.*row.index = position++;
    return layout;
}

constexpr int ParamCountOf(bool grouped) {
    int count = 1;  // the input layer
    for (const ParamRow& row : kParamTable) count += grouped || !row.groupOnly;
    return count;
}

// The rows the render paths check out, in the order they check them out.
inline constexpr size_t kCheckedOutCount = [] {
    size_t n = 0;
    for (const ParamRow& row : kParamTable) n += row.checkoutRank >= 0;
    return n;
}();
inline constexpr std::array<const ParamRow*, kCheckedOutCount> kCheckoutOrder = [] {
    std::array<const ParamRow*, kCheckedOutCount> out{};
    for (const ParamRow& row : kParamTable)
        if (row.checkoutRank >= 0) out[static_cast<size_t>(row.checkoutRank)] = &row;
    return out;
}();

// The table's own consistency: ids unique, every value-carrying row checked
// out exactly once, every row its own index entry, every factory value in
// its control's range.
inline constexpr bool kParamTableIsConsistent = [] {
    for (size_t i = 0; i < kParamTable.size(); ++i) {
        const ParamRow& a = kParamTable[i];
        if ((a.checkoutRank >= 0) != (a.fields[0] != nullptr)) return false;
        if (a.checkoutRank >= static_cast<int>(kCheckedOutCount)) return false;
        for (size_t j = i + 1; j < kParamTable.size(); ++j) {
            const ParamRow& b = kParamTable[j];
            if (a.id == b.id || a.index == b.index) return false;
            if (a.checkoutRank >= 0 && a.checkoutRank == b.checkoutRank) return false;
        }
        // Every factory value is one the control accepts.
        for (size_t f = 0; f < a.fields.size(); ++f)
            if (a.fields[f] && (a.factory[f] < a.validMin || a.factory[f] > a.validMax)) return false;
    }
    return kGroupSetting.factory >= kGroupSetting.validMin &&
           kGroupSetting.factory <= kGroupSetting.validMax;
}();
static_assert(kParamTableIsConsistent);

}  // namespace lunsen
