// The plug-in's user of the headless window system: nobody. Every template
// loads, and a modal dialog is left alone (the backend then presses Escape).
#include "os/linux/dialog_headless_window.h"

namespace lunsen::os::headless {

bool TemplateFailsToLoad(int) { return false; }

void WorkModalDialog(WindowHandle) {}

}  // namespace lunsen::os::headless
