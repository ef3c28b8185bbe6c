// The headless window system's records: a window is a heap record whose
// address is its handle. The windows of one modal dialog belong to a session
// on that dialog's stack frame; destroyed windows stay allocated (marked
// destroyed) until the session ends, so a stale handle fails like on Windows
// instead of dangling while the dialog runs.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "os/dialog.h"

namespace lunsen::os::headless {

enum class WindowKind { Dialog, PushButton, DefPushButton, AutoCheckBox, GroupBox };

struct Session;

struct Window {
    WindowKind kind = WindowKind::Dialog;
    int id = 0;
    Window* parent = nullptr;
    Session* session = nullptr;
    std::vector<Window*> children;
    DialogProcedure procedure = nullptr;
    intptr_t userData = 0;
    std::string text;
    uint32_t checkState = BST_UNCHECKED;
    bool enabled = true;
    bool destroyed = false;
    // Screen coordinates for a top-level window, the parent's client
    // coordinates for a child.
    Rect rect;
    // The non-client frame: border widths, the top one including the caption.
    Rect frame;
    // Modal state, set by EndDialog.
    bool ended = false;
    intptr_t result = 0;
};

struct Session {
    std::vector<std::unique_ptr<Window>> windows;
    Window* Adopt(std::unique_ptr<Window> window) {
        window->session = this;
        windows.push_back(std::move(window));
        return windows.back().get();
    }
};

// The handle as a live window, or null (null handle, destroyed window).
inline Window* Live(WindowHandle handle) {
    auto* window = static_cast<Window*>(handle);
    return window && !window->destroyed ? window : nullptr;
}

// Sends a message to a window's dialog procedure (controls have none here).
inline intptr_t Deliver(Window* window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    return window && window->procedure ? window->procedure(window, message, wparam, lparam) : 0;
}

// The user at the screen while this thread runs a modal dialog. The plug-in
// links dialog_headless_direct.cpp, where nobody is there; test programs link
// a scripted user (tests/seams/) in its place.
// Whether the template `template_id` fails to load, like a damaged resource.
bool TemplateFailsToLoad(int template_id);
// What the user does with the modal dialog `frame` before it returns.
void WorkModalDialog(WindowHandle frame);

}  // namespace lunsen::os::headless
