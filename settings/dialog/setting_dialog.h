// The settings page of the Options dialog: store the effect's current values
// as the defaults, restore the factory defaults, and choose whether the key
// controls are grouped. The edits collect in `pending`; the command that
// showed the dialog compares them with `initial` and stores them.
#pragma once
#include "sdk/pf_in_out.h"
#include "settings/dialog/dialog_component.h"
#include "settings/param_snapshot.h"

namespace lunsen {

class SettingDialog : public DialogComponent {
public:
    // Reads the stored defaults (over the factory values) and the effect's
    // current parameter values.
    SettingDialog(PF_InData* in_data, PF_ParamDef* params[]);
    SettingDialog(const SettingDialog&) = delete;
    SettingDialog& operator=(const SettingDialog&) = delete;

    intptr_t HandleMessage(os::WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam) override;

    const ParamSnapshot& Initial() const { return initial; }
    const ParamSnapshot& Pending() const { return pending; }

private:
    PF_InData* inData;
    PF_ParamDef** params;
    ParamSnapshot initial;  // the settings as read when the dialog opened
    ParamSnapshot pending;  // the settings being edited
    ParamSnapshot current;  // the effect's values at opening; ColorkeyGroup unused
    bool legacy;            // old After Effects: only the grouping can change
};

}  // namespace lunsen
