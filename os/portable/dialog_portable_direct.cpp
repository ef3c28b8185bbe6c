// The plug-in's user of the portable window system: nobody. Every template
// loads, and a modal dialog is left alone (the backend then presses Escape).
#include "os/portable/dialog_portable_window.h"

namespace lunsen::os::portable {

bool TemplateFailsToLoad(int) { return false; }

void WorkModalDialog(WindowHandle) {}

}  // namespace lunsen::os::portable
