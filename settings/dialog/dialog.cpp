#include "settings/dialog/dialog.h"

namespace lunsen {

intptr_t LUNSEN_DIALOG_CALLBACK Dialog::DialogProc(os::WindowHandle window, uint32_t message, uintptr_t wparam,
                                                   intptr_t lparam) {
    if (!window) return 0;
    if (message == os::WM_INITDIALOG) os::SetWindowUserData(window, lparam);
    // Messages before WM_INITDIALOG (WM_SETFONT and the like) find no object.
    auto* object = reinterpret_cast<Dialog*>(os::WindowUserData(window));
    if (!object) return 0;
    return object->HandleMessage(window, message, wparam, lparam);
}

}  // namespace lunsen
