// The effect's parameters, one row each, in the order the host receives them
// (after its own input layer, position 0). The parameter setup, the INI code
// and the render paths all read this table; the default values are the ones
// of FactoryDefaults (settings/param_snapshot.h) and appear nowhere else.
#pragma once
#include <array>
#include <cstdint>

#include "settings/param_snapshot.h"
#include "sdk/pf_params.h"

namespace lunsen {

using SnapshotField = int32_t ParamSnapshot::*;

struct ParamRow {
    A_long id;                      // the host's stable id, saved in projects
    PF_ParamType type;              // slider, checkbox, colour, group start or end
    bool groupOnly;                 // present only with the colour-key group
    int32_t label;                  // string id of the name; -1: the record keeps the last one
    int32_t sideText;               // checkboxes: string id of the text beside the box
    PF_ParamValue min, max;         // sliders: the valid range, also the slider range
    // The ParamSnapshot fields the control carries (the colour carries red,
    // green and blue) and their keys in the INI file's "defaults" section.
    std::array<SnapshotField, 3> fields;
    std::array<const char*, 3> iniKeys;
};

inline constexpr std::array<ParamRow, 9> kParamTable{{
    // Colour difference above which two neighbouring pixels count as an edge.
    {1, PF_Param_SLIDER, false, 2, -1, 1, 255, {&ParamSnapshot::ColorThreshold},
     {"ColorThreshold"}},
    // How far the blending reaches along a run, in percent; 0 copies only.
    {2, PF_Param_SLIDER, false, 3, -1, 0, 100, {&ParamSnapshot::Softness}, {"Softness"}},
    // The shape of the blend ramps. Its id is 7, though it is the third control.
    {7, PF_Param_SLIDER, false, 11, -1, 0, 100, {&ParamSnapshot::Bias}, {"Bias"}},
    {1000, PF_Param_GROUP_START, true, 7, -1, 0, 0, {}, {}},
    // Colour key on (non-zero) or off.
    {3, PF_Param_CHECKBOX, false, 4, 5, 0, 0, {&ParamSnapshot::ColorkeyEnable}, {"ColorkeyEnable"}},
    // The key colour, given on the 8-bit scale.
    {4, PF_Param_COLOR, false, 6, -1, 0, 255,
     {&ParamSnapshot::KeycolorR, &ParamSnapshot::KeycolorG, &ParamSnapshot::KeycolorB},
     {"KeycolorR", "KeycolorG", "KeycolorB"}},
    // The largest colour distance still counted as the key colour.
    {5, PF_Param_SLIDER, false, 8, -1, 0, 255, {&ParamSnapshot::ColorkeyThreshold},
     {"ColorkeyThreshold"}},
    // Keep only the key colour instead of removing it.
    {6, PF_Param_CHECKBOX, false, 9, 10, 0, 0, {&ParamSnapshot::ColorkeyInvert},
     {"ColorkeyInvert"}},
    {1001, PF_Param_GROUP_END, true, -1, -1, 0, 0, {}, {}},
}};

inline constexpr const char* kDefaultsSection = "defaults";

// The one setting that is not a parameter: whether the four key controls sit
// inside a collapsible group. Read at parameter setup; a change takes effect
// at the next start of the host.
struct SettingRow {
    SnapshotField field;
    const char* section;
    const char* iniKey;
};
inline constexpr SettingRow kGroupSetting{&ParamSnapshot::ColorkeyGroup, "ui", "ColorkeyGroup"};

}  // namespace lunsen
