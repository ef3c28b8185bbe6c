/*
 * Keeps the settings page's edits in memory and writes nothing to storage itself. The constructor
 * takes snapshots of the stored settings and the effect's values, the two buttons copy whole sets
 * of values into the pending snapshot, and the check box is read only when the window is
 * destroyed. The pending settings are therefore complete only after the page has gone.
 */
#include "settings/dialog/setting_dialog.h"

#include "hostbase/host_version.h"
#include "settings/dialog/dialog_ids.h"
#include "settings/param_table.h"
#include "settings/param_values.h"
#include "settings/stored_defaults.h"
#include "settings/strings.h"

namespace lunsen {
namespace {

// The nine parameter values; ColorkeyGroup is a setting and stays.
void CopyParamValues(const ParamSnapshot& from, ParamSnapshot& to) {
    // The whole struct is assigned, so the grouping is saved first and put back: a pending
    // grouping of 1 stays 1 even when the source holds 0.
    const int32_t group = to.ColorkeyGroup;
    to = from;
    to.ColorkeyGroup = group;
}

ParamSnapshot StoredSettings(const PF_InData* in_data) {
    ParamSnapshot settings = FactoryDefaults;
    ReadStoredDefaults(settings, in_data);
    return settings;
}

// With a null array the factory values stand in, so storing the current values then has the same
// effect as restoring the factory ones.
ParamSnapshot CurrentValues(PF_ParamDef* params[]) {
    ParamSnapshot values = FactoryDefaults;
    if (params) ReadParamValues(values, params);
    return values;
}

}  // namespace

SettingDialog::SettingDialog(PF_InData* in_data, PF_ParamDef* params[])
    : inData(in_data),
      params(params),
      initial(StoredSettings(in_data)),
      pending(initial),
      current(CurrentValues(params)),
      legacy(IsLegacyAfterEffects(in_data)) {}

intptr_t SettingDialog::HandleMessage(os::WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t) {
    switch (message) {
    case os::WM_INITDIALOG:
        // 8-bit texts in the code page the language rule chose, sent as they are.
        os::SetItemTextAnsi(window, kSettingsGroupBox, GetString(StringId::kOptionsTitle));
        os::SetItemTextAnsi(window, kGroupKeyCheckBox, GetString(StringId::kOptionsGroupKeys));
        os::SetItemTextAnsi(window, kStoreCurrentButton, GetString(StringId::kOptionsStoreCurrent));
        os::SetItemTextAnsi(window, kRestoreFactoryButton, GetString(StringId::kOptionsRestoreFactory));
        if (legacy) {
            os::EnableItem(window, kStoreCurrentButton, false);
            os::EnableItem(window, kRestoreFactoryButton, false);
        }
        // The box must start from the pending value because it is read back on destruction;
        // otherwise a stored 1 would become 0 without any edit.
        if (pending.ColorkeyGroup) os::CheckItem(window, kGroupKeyCheckBox, os::BST_CHECKED);
        return 1;
    case os::WM_COMMAND:
        switch (os::CommandId(wparam)) {
        case kStoreCurrentButton: CopyParamValues(current, pending); break;
        case kRestoreFactoryButton: CopyParamValues(FactoryDefaults, pending); break;
        default: break;  // the check box is read when the page closes
        }
        return 1;
    // The page's controls still exist at this message, so the box can be read; if it is absent,
    // the earlier grouping stays.
    case os::WM_DESTROY:
        if (os::DialogItem(window, kGroupKeyCheckBox))
            pending.ColorkeyGroup = os::ItemCheckState(window, kGroupKeyCheckBox) == os::BST_CHECKED ? 1 : 0;
        return 1;
    default: return 0;
    }
}

}  // namespace lunsen
