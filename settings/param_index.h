// ParamIndex: where each parameter sits in the host's parameter array, with
// or without the colour-key group. Process-wide, computed at first need and
// published only when complete; the layout cannot change while the library
// is loaded, because the grouping setting is read only at parameter setup.
#pragma once
#include "sdk/pf_in_out.h"

namespace lunsen {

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

inline constexpr ParamIndexTable kUngroupedLayout{1, 2, 3, -1, 4, 5, 6, 7, -1};
inline constexpr ParamIndexTable kGroupedLayout{1, 2, 3, 4, 5, 6, 7, 8, 9};
inline constexpr int kUngroupedParamCount = 8;  // the input layer included
inline constexpr int kGroupedParamCount = 10;

// The layout the host's array shows: grouped when position 4 is anything
// but a checkbox.
const ParamIndexTable& LayoutOfArray(PF_ParamDef* params[]);
// The same test on position 4 checked out at the current time; null when the
// checkout fails (the layout is then unknown).
const ParamIndexTable* LayoutByCheckout(PF_InData* in_data);

// The published table, or null while it is not ready.
const ParamIndexTable* ParamIndex();
// The published table, computed from the array when not yet ready.
const ParamIndexTable& ComputeParamIndex(PF_ParamDef* params[]);
// The published table, computed by checkout when not yet ready; null when it
// is not ready and the checkout fails.
const ParamIndexTable* ComputeParamIndex(PF_InData* in_data);

}  // namespace lunsen
