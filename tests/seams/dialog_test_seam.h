// Test seam of the headless dialog backend (os/linux/): a scripted "user"
// who works a modal dialog while it shows, and the few helpers such a script
// needs. Native test programs only (lunsen_testable); the Windows build has
// real users and real windows.
#pragma once
#include <functional>
#include <string>

#include "os/dialog.h"

namespace lunsen::os::test_seam {

// Runs once per modal dialog, after WM_INITDIALOG, with the dialog's frame
// window. The dialog returns when the script returns if EndDialog was called;
// otherwise the backend presses Escape for the user, and if even that does not
// end it, tears the dialog down and returns -1.
using DialogUser = std::function<void(WindowHandle frame)>;

// Installs a user script (and optionally a template that fails to load) for
// the modal dialogs that the constructing thread runs, until destroyed; the
// previous setting comes back then. Without a script, dialogs are closed at
// once with Escape.
class ScopedDialogUser {
public:
    explicit ScopedDialogUser(DialogUser user, int failing_template = 0);
    ~ScopedDialogUser();
    ScopedDialogUser(const ScopedDialogUser&) = delete;
    ScopedDialogUser& operator=(const ScopedDialogUser&) = delete;

private:
    DialogUser previous_user_;
    int previous_failing_template_;
};

// A top-level window with a fixed rectangle, to stand for the host's main
// window. Owns its record; the handle is valid while the object lives.
class OwnerWindow {
public:
    explicit OwnerWindow(const Rect& rect);
    ~OwnerWindow();
    OwnerWindow(const OwnerWindow&) = delete;
    OwnerWindow& operator=(const OwnerWindow&) = delete;
    WindowHandle handle() const { return window_; }

private:
    WindowHandle window_;
};

// A mouse click on control `id` of `dialog`, as the window system delivers it:
// nothing when the control is missing or disabled; an auto check box toggles
// first; then WM_COMMAND (id, BN_CLICKED) goes to the dialog's procedure.
// Returns whether the click reached a control.
bool Click(WindowHandle dialog, int id);
// The Escape key in a dialog: WM_COMMAND IDCANCEL to its procedure.
void PressEscape(WindowHandle dialog);
// The first child window of `parent` that is itself a dialog (a page).
WindowHandle ChildDialog(WindowHandle parent);
// Control state as the user sees it.
std::string ItemText(WindowHandle dialog, int id);
bool IsItemEnabled(WindowHandle dialog, int id);

}  // namespace lunsen::os::test_seam
