// The effect's parameters, one row each, in the order the host receives them
// (after its own input layer, position 0). A row is the control of the
// effect's description (effect/controls.h: id, type, name, ranges, factory
// default, INI keys) with what only the plug-in adds: its flags, group
// membership, the snapshot fields that carry its value and its entry in the
// index table. The parameter setup, the stored defaults, the index table's
// layouts, the value readers, the pre-render record and FactoryDefaults are
// all derived from this table.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "effect/controls.h"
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
    A_long id;                         // the host's stable id, saved in projects
    PF_ParamType type;                 // slider, checkbox, colour, group start or end
    bool groupOnly;                    // present only with the colour-key group
    std::optional<StringId> name;      // none: the record keeps the previous name
    std::optional<StringId> sideText;  // checkboxes: the text beside the box
    // The values the control accepts: a slider's range, a checkbox's 0 and 1,
    // each colour channel's 0..255. A stored default outside it is not used.
    PF_ParamValue validMin, validMax;
    PF_ParamValue sliderMin, sliderMax;  // sliders: the range the slider shows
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

// What the plug-in adds to each control of the description, in its order.
struct ParamPlacement {
    PF_ParamFlags flags;
    std::array<SnapshotField, 3> fields;
    IndexEntry index;
    int checkoutRank;
};
inline constexpr std::array<ParamPlacement, effect::kControls.size()> kPlacements{{
    {kCollapsed, {&ParamSnapshot::ColorThreshold}, &ParamIndexTable::ColorThreshold, 0},
    {kCollapsed, {&ParamSnapshot::Softness}, &ParamIndexTable::Softness, 1},
    {kCollapsed, {&ParamSnapshot::Bias}, &ParamIndexTable::Bias, 2},
    {0, {}, &ParamIndexTable::GroupStart, -1},  // opens expanded
    // The host reports the key's changes.
    {kCollapsed | PF_ParamFlag_SUPERVISE, {&ParamSnapshot::ColorkeyEnable}, &ParamIndexTable::ColorkeyEnable, 5},
    {kCollapsed,
     {&ParamSnapshot::KeycolorR, &ParamSnapshot::KeycolorG, &ParamSnapshot::KeycolorB},
     &ParamIndexTable::KeyColor,
     6},
    {kCollapsed, {&ParamSnapshot::ColorkeyThreshold}, &ParamIndexTable::ColorkeyThreshold, 3},
    {kCollapsed, {&ParamSnapshot::ColorkeyInvert}, &ParamIndexTable::ColorkeyInvert, 4},
    {kCollapsed, {}, &ParamIndexTable::GroupEnd, -1},
}};

constexpr PF_ParamType ParamTypeOf(effect::ControlKind kind) {
    switch (kind) {
    case effect::ControlKind::kSlider: return PF_Param_SLIDER;
    case effect::ControlKind::kCheckbox: return PF_Param_CHECKBOX;
    case effect::ControlKind::kColor: return PF_Param_COLOR;
    case effect::ControlKind::kGroupStart: return PF_Param_GROUP_START;
    case effect::ControlKind::kGroupEnd: return PF_Param_GROUP_END;
    }
    return PF_Param_NO_DATA;
}

constexpr std::optional<StringId> StringOf(int32_t entry) {
    if (entry < 0) return std::nullopt;
    return static_cast<StringId>(entry);
}

inline constexpr std::array<ParamRow, effect::kControls.size()> kParamTable = [] {
    std::array<ParamRow, effect::kControls.size()> rows{};
    for (size_t i = 0; i < rows.size(); ++i) {
        const effect::Control& c = effect::kControls[i];
        const ParamPlacement& p = kPlacements[i];
        const bool group = c.kind == effect::ControlKind::kGroupStart || c.kind == effect::ControlKind::kGroupEnd;
        rows[i] = ParamRow{c.id,
                           ParamTypeOf(c.kind),
                           group,
                           StringOf(c.aeName),
                           StringOf(c.aeSideText),
                           c.valid.min,
                           c.valid.max,
                           c.slider.min,
                           c.slider.max,
                           c.factory,
                           p.flags,
                           p.fields,
                           c.iniKeys,
                           p.index,
                           p.checkoutRank};
    }
    return rows;
}();

// The string table's entries are the description's.
static_assert(Id(StringId::kThresholdName) == effect::ae::kThresholdName &&
              Id(StringId::kSoftnessName) == effect::ae::kSoftnessName &&
              Id(StringId::kKeyEnableName) == effect::ae::kKeyEnableName &&
              Id(StringId::kKeyEnableText) == effect::ae::kKeyEnableText &&
              Id(StringId::kKeyColorName) == effect::ae::kKeyColorName &&
              Id(StringId::kKeyGroupName) == effect::ae::kKeyGroupName &&
              Id(StringId::kKeyThresholdName) == effect::ae::kKeyThresholdName &&
              Id(StringId::kInvertName) == effect::ae::kInvertName &&
              Id(StringId::kInvertText) == effect::ae::kInvertText && Id(StringId::kBiasName) == effect::ae::kBiasName);

inline constexpr const char* kDefaultsSection = effect::kDefaultsSection;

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
inline constexpr SettingRow kGroupSetting{&ParamSnapshot::ColorkeyGroup, effect::kGrouping.section,
                                          effect::kGrouping.iniKey,      effect::kGrouping.factory,
                                          effect::kGrouping.valid.min,   effect::kGrouping.valid.max};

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
    return kGroupSetting.factory >= kGroupSetting.validMin && kGroupSetting.factory <= kGroupSetting.validMax;
}();
static_assert(kParamTableIsConsistent);

}  // namespace lunsen
