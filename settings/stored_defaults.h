// The INI file beside the plug-in: stored defaults and the grouping setting.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "sdk/pf_in_out.h"
#include "settings/param_table.h"

namespace lunsen {

// The plug-in file's path with its extension replaced by "ini" (the
// extension being what follows the last dot of the file name); ".ini" is
// appended to a file name without one. Empty when the host gives no path or
// the result would not fit the host's 260-byte path buffer: there is then no
// INI file, and reads keep their defaults and writes do nothing.
std::string DefaultsFilePath(const PF_InData* in_data);
// The same rule applied to a plug-in path.
std::string DefaultsFilePathFor(std::string_view plugin_path);

// One value of the INI file as it is read: the key's integer, or the default
// it was read with when the key is missing. Only a value inside the range of
// its control (the parameter table's) is used; any other is ignored, and the
// default stands.
struct StoredValue {
    const char* section;
    const char* key;
    SnapshotField field;
    int32_t validMin, validMax;
    int32_t value;
    bool used() const { return value >= validMin && value <= validMax; }
};

// The stored values of the INI file at `path`, in file order: the nine
// defaults (unless `only_group`), then the grouping setting, each read with
// the value of `defaults` as its default.
std::vector<StoredValue> ReadStoredValues(const std::string& path, const ParamSnapshot& defaults, bool only_group);

// Overwrites fields of `snapshot` with the stored values that are used (its
// values are the defaults).
void ReadStoredDefaults(ParamSnapshot& snapshot, const PF_InData* in_data);

void WriteStoredDefaults(const ParamSnapshot& snapshot, const PF_InData* in_data);

}  // namespace lunsen
