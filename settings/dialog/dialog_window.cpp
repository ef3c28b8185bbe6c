#include "settings/dialog/dialog_window.h"

namespace lunsen {

DialogWindow::DialogWindow(os::ModuleRef module, int template_id, os::WindowHandle owner)
    : module(module), templateId(template_id), owner(owner), idleEvent(os::CreateManualResetEvent(true)) {}

DialogWindow::~DialogWindow() {
    os::ResetEventSignal(idleEvent);
    os::CloseEvent(idleEvent);
}

void DialogWindow::Close(os::WindowHandle window, intptr_t result) {
    const bool closed = modeless ? os::DestroyDialogWindow(window) : os::EndModalDialog(window, result);
    if (!closed) return;
    this->result = result;
    os::SignalEvent(idleEvent);
}

void DialogWindow::Show() {
    if (!os::IsEventSignalled(idleEvent)) return;
    os::ResetEventSignal(idleEvent);
    modeless = 0;
    os::ModalDialog(module, templateId, owner, &Dialog::DialogProc, CreationParam());
    // The modal loop has returned, so no window of this object shows any more,
    // also when the dialog could not be created or ended without Close.
    os::SignalEvent(idleEvent);
}

}  // namespace lunsen
