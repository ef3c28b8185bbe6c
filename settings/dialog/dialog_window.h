// A top-level dialog window made from a template of a module. Its idle event
// (manual reset, created signalled) is signalled while no window of the object
// is showing, so Show cannot open the same object twice.
#pragma once
#include "settings/dialog/dialog.h"

namespace lunsen {

class DialogWindow : public Dialog {
public:
    DialogWindow(os::ModuleRef module, int template_id, os::WindowHandle owner);
    ~DialogWindow();
    DialogWindow(const DialogWindow&) = delete;
    DialogWindow& operator=(const DialogWindow&) = delete;

    intptr_t HandleMessage(os::WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam) override = 0;
    // Ends a modal window with `result` (destroys a modeless one); when that
    // works, keeps the result and signals the idle event.
    virtual void Close(os::WindowHandle window, intptr_t result);

    // Runs the dialog modally, returning when it has closed; does nothing
    // while a window of this object is showing.
    void Show();

    // -1 until Close succeeded.
    intptr_t Result() const { return result; }

protected:
    os::ModuleRef module;
    int templateId;
    os::WindowHandle owner;
    int modeless = 0;
    os::EventHandle idleEvent;
    intptr_t result = -1;
};

}  // namespace lunsen
