// PF_Cmd_DO_DIALOG: shows the Options dialog from the plug-in's own templates,
// parented to the host's main window, and stores the settings when they
// changed.
#include "settings/dialog/options_command.h"

#include "hostbase/suite_cache.h"
#include "settings/dialog/dialog_ids.h"
#include "settings/dialog/option_dialog.h"
#include "settings/stored_defaults.h"

namespace lunsen {
namespace {

constexpr int kPathBufferSize = 260;

// The host's main window and the plug-in file's path; a missing or failing
// callback leaves them empty (no owner, no module).
struct HostPlatform {
    os::WindowHandle mainWindow = nullptr;
    char pluginPath[kPathBufferSize] = {};
};

HostPlatform AskHostPlatform(const PF_InData* in_data) {
    HostPlatform platform;
    if (in_data->utils && in_data->utils->get_platform_data) {
        in_data->utils->get_platform_data(in_data->effect_ref, PF_PlatData_MAIN_WND, &platform.mainWindow);
        in_data->utils->get_platform_data(in_data->effect_ref, PF_PlatData_RES_FILE_PATH_DEPRECATED,
                                          platform.pluginPath);
    }
    // A path that fills the buffer is cut rather than read past its end.
    platform.pluginPath[kPathBufferSize - 1] = '\0';
    return platform;
}

}  // namespace

void DoOptionsDialog(PF_InData* in_data, PF_ParamDef* params[]) {
    SuiteCache suites(in_data);  // asks for no suite; fails without the basic suite
    const HostPlatform platform = AskHostPlatform(in_data);

    // The templates live in the plug-in's own resources, already loaded.
    OptionDialog dialog(os::ModuleHandleFromPath(platform.pluginPath), kOptionsFrameTemplate, platform.mainWindow,
                        in_data, params);
    dialog.Show();
    if (dialog.Page().Pending() != dialog.Page().Initial()) WriteStoredDefaults(dialog.Page().Pending(), in_data);
}

}  // namespace lunsen
