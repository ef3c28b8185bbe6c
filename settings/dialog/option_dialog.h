// The Options frame (template 101): centred on the host's main window, it
// holds the settings page (template 103) at its top and closes on OK or
// Escape alike, keeping whatever the page has collected.
#pragma once
#include "settings/dialog/dialog_window.h"
#include "settings/dialog/setting_dialog.h"

namespace lunsen {

class OptionDialog final : public DialogWindow {
public:
    OptionDialog(os::ModuleRef module, int template_id, os::WindowHandle owner, PF_InData* in_data,
                 PF_ParamDef* params[]);

    intptr_t HandleMessage(os::WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam) override;
    virtual intptr_t OnInitDialog(os::WindowHandle window);
    virtual intptr_t OnCommand(os::WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam);

    const SettingDialog& Page() const { return page; }

private:
    SettingDialog page;
};

}  // namespace lunsen
