// The INI file beside the plug-in: "defaults" holds the nine parameter
// defaults, "ui" the grouping setting. Values are "%d" text; a value read is
// used only when its control accepts it, so a hand-edited file cannot hand the
// host a default outside the control's own range.
#include "settings/stored_defaults.h"

#include <cstdio>
#include <cstring>

#include "hostbase/host_version.h"
#include "os/os.h"
#include "settings/param_table.h"

namespace lunsen {
namespace {

constexpr size_t kPathBuffer = 260;  // the host's path limit, terminator included

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

void WriteSetting(const ParamSnapshot& snapshot, const std::string& path, const char* section, const char* key,
                  SnapshotField field) {
    char text[32];
    std::snprintf(text, sizeof text, "%d", snapshot.*field);
    os::WriteIniString(path, section, key, text);  // a failed write leaves the file as it was
}

// Calls `visit(section, key, field, validMin, validMax)` for each stored
// value in file order: the nine defaults (unless `only_group`), then the
// grouping setting.
template <class Visit>
void ForEachSetting(bool only_group, Visit visit) {
    if (!only_group) {
        for (const ParamRow& row : kParamTable)
            for (size_t i = 0; i < row.fields.size() && row.fields[i]; ++i)
                visit(kDefaultsSection, row.iniKeys[i], row.fields[i], row.validMin, row.validMax);
    }
    visit(kGroupSetting.section, kGroupSetting.iniKey, kGroupSetting.field, kGroupSetting.validMin,
          kGroupSetting.validMax);
}

}  // namespace

std::string DefaultsFilePathFor(std::string_view plugin_path) {
    if (plugin_path.empty()) return {};  // no plug-in path: no place for the file
    // The extension is what follows the last dot of the file name; a dot in
    // a folder name does not count.
    size_t name_start = 0;
    for (size_t i = plugin_path.size(); i > 0; --i) {
        if (IsSeparator(plugin_path[i - 1])) {
            name_start = i;
            break;
        }
    }
    const size_t dot = plugin_path.rfind('.');
    std::string path;
    if (dot != std::string_view::npos && dot >= name_start)
        path.assign(plugin_path.substr(0, dot + 1)).append("ini");
    else
        path.assign(plugin_path).append(".ini");
    // A path cut short to fit the host's limit would name another file.
    if (path.size() >= kPathBuffer) return {};
    return path;
}

std::string DefaultsFilePath(const PF_InData* in_data) {
    char buffer[kPathBuffer] = {};
    if (in_data->utils && in_data->utils->get_platform_data)
        in_data->utils->get_platform_data(in_data->effect_ref, PF_PlatData_RES_FILE_PATH_DEPRECATED, buffer);
    return DefaultsFilePathFor(std::string_view(buffer, strnlen(buffer, sizeof buffer)));
}

std::vector<StoredValue> ReadStoredValues(const std::string& path, const ParamSnapshot& defaults, bool only_group) {
    std::vector<StoredValue> values;
    if (path.empty()) return values;
    ForEachSetting(
        only_group, [&](const char* section, const char* key, SnapshotField field, int32_t low, int32_t high) {
            values.push_back(
                StoredValue{section, key, field, low, high, os::ReadIniInt(path, section, key, defaults.*field)});
        });
    return values;
}

void ReadStoredDefaults(ParamSnapshot& snapshot, const PF_InData* in_data) {
    for (const StoredValue& stored :
         ReadStoredValues(DefaultsFilePath(in_data), snapshot, IsLegacyAfterEffects(in_data)))
        if (stored.used()) snapshot.*stored.field = stored.value;
}

void WriteStoredDefaults(const ParamSnapshot& snapshot, const PF_InData* in_data) {
    const std::string path = DefaultsFilePath(in_data);
    if (path.empty()) return;
    ForEachSetting(IsLegacyAfterEffects(in_data),
                   [&](const char* section, const char* key, SnapshotField field, int32_t, int32_t) {
                       WriteSetting(snapshot, path, section, key, field);
                   });
}

}  // namespace lunsen
