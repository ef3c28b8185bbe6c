// The test seam of the portable window system: the scripted user and the
// helpers it works the dialog with.
#include "os/dialog_test_seam.h"
#include "os/portable/dialog_portable_window.h"

namespace lunsen::os {

namespace portable {

SeamState& ThreadSeam() {
    // Per thread, like the windows themselves: a test's script never reaches
    // a dialog that another thread runs.
    thread_local SeamState state;
    return state;
}

}  // namespace portable

namespace test_seam {
namespace {

using portable::Live;
using portable::Window;

Window* Item(WindowHandle dialog, int id) { return static_cast<Window*>(DialogItem(dialog, id)); }

constexpr uintptr_t kButtonClicked = 0;  // BN_CLICKED, the high word of wparam

}  // namespace

ScopedDialogUser::ScopedDialogUser(DialogUser user, int failing_template)
    : previous_user_(std::move(portable::ThreadSeam().user)),
      previous_failing_template_(portable::ThreadSeam().failingTemplate) {
    portable::ThreadSeam().user = std::move(user);
    portable::ThreadSeam().failingTemplate = failing_template;
}

ScopedDialogUser::~ScopedDialogUser() {
    portable::ThreadSeam().user = std::move(previous_user_);
    portable::ThreadSeam().failingTemplate = previous_failing_template_;
}

OwnerWindow::OwnerWindow(const Rect& rect) {
    auto* window = new Window;
    window->rect = rect;
    window_ = window;
}

OwnerWindow::~OwnerWindow() { delete static_cast<Window*>(window_); }

bool Click(WindowHandle dialog, int id) {
    Window* item = Item(dialog, id);
    if (!item || !item->enabled) return false;
    if (item->kind == portable::WindowKind::AutoCheckBox)
        item->checkState = item->checkState == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    portable::Deliver(item->parent, WM_COMMAND,
                      static_cast<uintptr_t>(id & 0xffff) | (kButtonClicked << 16),
                      reinterpret_cast<intptr_t>(item));
    return true;
}

void PressEscape(WindowHandle dialog) {
    if (Window* window = Live(dialog)) portable::Deliver(window, WM_COMMAND, IDCANCEL, 0);
}

WindowHandle ChildDialog(WindowHandle parent) {
    Window* window = Live(parent);
    if (!window) return nullptr;
    for (Window* child : window->children)
        if (!child->destroyed && child->kind == portable::WindowKind::Dialog) return child;
    return nullptr;
}

std::string ItemText(WindowHandle dialog, int id) {
    Window* item = Item(dialog, id);
    return item ? item->text : std::string();
}

bool IsItemEnabled(WindowHandle dialog, int id) {
    Window* item = Item(dialog, id);
    return item && item->enabled;
}

}  // namespace test_seam
}  // namespace lunsen::os
