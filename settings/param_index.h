// ParamIndex: where each parameter sits in the host's parameter array, with
// or without the colour-key group. Process-wide, computed at first need and
// published only when complete; the layout cannot change while the library
// is loaded, because the grouping setting is read only at parameter setup.
#pragma once
#include "sdk/pf_in_out.h"
#include "settings/param_table.h"

namespace lunsen {

inline constexpr ParamIndexTable kUngroupedLayout = LayoutOf(false);
inline constexpr ParamIndexTable kGroupedLayout = LayoutOf(true);
inline constexpr int kUngroupedParamCount = ParamCountOf(false);  // the input layer included
inline constexpr int kGroupedParamCount = ParamCountOf(true);
// The group start's position with the group; without it, another control.
inline constexpr PF_ParamIndex kGroupProbePosition = kGroupedLayout.GroupStart;
static_assert(kUngroupedLayout.GroupStart == -1 && kUngroupedLayout.GroupEnd == -1);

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
