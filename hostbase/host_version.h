// The host-version rules other parts consult.
#pragma once
#include "sdk/pf_in_out.h"

namespace lunsen {

// Orders host generations by the effect API version the host reports.
A_long HostLevel(const PF_InData* in_data);

// After Effects at effect API 12.11 or older: defaults buttons disabled and
// only the grouping setting stored.
bool IsLegacyAfterEffects(const PF_InData* in_data);

}  // namespace lunsen
