// The INI file beside the plug-in: stored defaults and the grouping setting.
#pragma once
#include <string>

#include "host/param_snapshot.h"
#include "sdk/pf_in_out.h"

namespace lunsen {

// The plug-in file's path with its extension replaced by "ini".
std::string DefaultsFilePath(const PF_InData* in_data);
// Overwrites fields of `snapshot` with stored values (its values are the defaults).
void ReadStoredDefaults(ParamSnapshot& snapshot, const PF_InData* in_data);
void WriteStoredDefaults(const ParamSnapshot& snapshot, const PF_InData* in_data);

}  // namespace lunsen
