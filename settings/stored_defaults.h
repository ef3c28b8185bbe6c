// The INI file beside the plug-in: stored defaults and the grouping setting.
#pragma once
#include <string>
#include <string_view>

#include "settings/param_table.h"
#include "sdk/pf_in_out.h"

namespace lunsen {

// The plug-in file's path with its extension replaced by "ini" (the
// extension being what follows the last dot of the file name); ".ini" is
// appended to a file name without one. Empty when the host gives no path or
// the result would not fit the host's 260-byte path buffer: there is then no
// INI file, and reads keep their defaults and writes do nothing.
std::string DefaultsFilePath(const PF_InData* in_data);
// The same rule applied to a plug-in path.
std::string DefaultsFilePathFor(std::string_view plugin_path);
// Overwrites fields of `snapshot` with stored values (its values are the defaults).
void ReadStoredDefaults(ParamSnapshot& snapshot, const PF_InData* in_data);
void WriteStoredDefaults(const ParamSnapshot& snapshot, const PF_InData* in_data);

}  // namespace lunsen
