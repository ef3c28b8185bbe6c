// The test seam of the headless window system: the scripted user, who
// stands in for the plug-in's absent one (os/linux/dialog_headless_direct.cpp),
// and the helpers it works the dialog with.
#include "os/linux/dialog_headless_window.h"
#include "tests/seams/dialog_test_seam.h"

namespace lunsen::os {
namespace {

// What ScopedDialogUser installed for this thread.
struct SeamState {
    test_seam::DialogUser user;
    int failingTemplate = 0;
};

SeamState& ThreadSeam() {
    // Per thread, like the windows themselves: a test's script never reaches
    // a dialog that another thread runs.
    thread_local SeamState state;
    return state;
}

}  // namespace

namespace headless {

bool TemplateFailsToLoad(int template_id) { return template_id == ThreadSeam().failingTemplate; }

void WorkModalDialog(WindowHandle frame) {
    if (const auto& user = ThreadSeam().user) user(frame);
}

}  // namespace headless

namespace test_seam {
namespace {

using headless::Live;
using headless::Window;

Window* Item(WindowHandle dialog, int id) { return static_cast<Window*>(DialogItem(dialog, id)); }

constexpr uintptr_t kButtonClicked = 0;  // BN_CLICKED, the high word of wparam

}  // namespace

ScopedDialogUser::ScopedDialogUser(DialogUser user, int failing_template)
    : previous_user_(std::move(ThreadSeam().user)), previous_failing_template_(ThreadSeam().failingTemplate) {
    ThreadSeam().user = std::move(user);
    ThreadSeam().failingTemplate = failing_template;
}

ScopedDialogUser::~ScopedDialogUser() {
    ThreadSeam().user = std::move(previous_user_);
    ThreadSeam().failingTemplate = previous_failing_template_;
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
    if (item->kind == headless::WindowKind::AutoCheckBox)
        item->checkState = item->checkState == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    headless::Deliver(item->parent, WM_COMMAND, static_cast<uintptr_t>(id & 0xffff) | (kButtonClicked << 16),
                      reinterpret_cast<intptr_t>(item));
    return true;
}

void PressEscape(WindowHandle dialog) {
    if (Window* window = Live(dialog)) headless::Deliver(window, WM_COMMAND, IDCANCEL, 0);
}

WindowHandle ChildDialog(WindowHandle parent) {
    Window* window = Live(parent);
    if (!window) return nullptr;
    for (Window* child : window->children)
        if (!child->destroyed && child->kind == headless::WindowKind::Dialog) return child;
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
