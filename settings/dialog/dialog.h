// Root of the dialog classes, and the one dialog procedure every window of
// them is created with: it finds the object through the window's user data.
#pragma once
#include <cstdint>

#include "os/dialog.h"

namespace lunsen {

class Dialog {
public:
    virtual intptr_t HandleMessage(os::WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam) = 0;

    // The creation parameter of a window (WM_INITDIALOG's lparam) is the
    // Dialog object, which is stored in the window's user data first and
    // receives every later message.
    static intptr_t LUNSEN_DIALOG_CALLBACK DialogProc(os::WindowHandle window, uint32_t message, uintptr_t wparam,
                                                      intptr_t lparam);

    // What to pass as the creation parameter for this object.
    intptr_t CreationParam() { return reinterpret_cast<intptr_t>(this); }

protected:
    // Dialog objects live on their command's stack and are never deleted
    // through this base.
    ~Dialog() = default;
};

}  // namespace lunsen
