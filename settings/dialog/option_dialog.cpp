#include "settings/dialog/option_dialog.h"

#include "settings/dialog/dialog_ids.h"

namespace lunsen {
namespace {

// The top-left that centres `frame` on `owner`, keeping its size; the sums are
// taken in 64 bits and halved truncating toward zero:
//   x = (owner.left + owner.right + frame.left - frame.right) / 2
int32_t CentredStart(int32_t owner_low, int32_t owner_high, int32_t frame_low, int32_t frame_high) {
    const int64_t sum = int64_t{owner_low} + owner_high + frame_low - frame_high;
    return static_cast<int32_t>(sum / 2);
}

}  // namespace

OptionDialog::OptionDialog(os::ModuleRef module, int template_id, os::WindowHandle owner, PF_InData* in_data,
                           PF_ParamDef* params[])
    : DialogWindow(module, template_id, owner), page(in_data, params) {}

intptr_t OptionDialog::HandleMessage(os::WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    switch (message) {
    case os::WM_INITDIALOG: return OnInitDialog(window);
    case os::WM_COMMAND: return OnCommand(window, message, wparam, lparam);
    default: return 0;
    }
}

intptr_t OptionDialog::OnInitDialog(os::WindowHandle window) {
    // Without a readable owner rectangle (no main window) the frame stays
    // where the window system put it rather than centring on an empty one.
    os::Rect host, frame;
    if (os::WindowRect(owner, host) && os::WindowRect(window, frame)) {
        os::MoveWindowTo(window, CentredStart(host.left, host.right, frame.left, frame.right),
                         CentredStart(host.top, host.bottom, frame.top, frame.bottom), frame.right - frame.left,
                         frame.bottom - frame.top, true);
    }

    os::WindowHandle settings =
        os::ModelessDialog(module, kSettingsPageTemplate, window, &Dialog::DialogProc, page.CreationParam());
    if (!settings) {
        Close(window, 0);
        return 1;
    }
    os::Rect client;
    os::ClientRect(settings, client);
    os::MoveWindowTo(settings, 0, 0, client.right - client.left, client.bottom - client.top, true);
    return 1;
}

intptr_t OptionDialog::OnCommand(os::WindowHandle window, uint32_t, uintptr_t wparam, intptr_t) {
    const int id = os::CommandId(wparam);
    // OK and Escape (or the close box) alike: the page's edits are kept.
    if (id == os::IDCANCEL || id == kOkButton) Close(window, 0);
    return 1;
}

}  // namespace lunsen
