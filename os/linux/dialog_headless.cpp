// The dialog calls on the headless window system: windows are records made
// from the built-in templates, messages are direct calls of the dialog
// procedure, and a modal dialog's "message loop" is what the user does
// (WorkModalDialog). Geometry follows the Windows rules closely enough for
// placement code: dialog units scale by the base units of an 8-point dialog
// font, and a pop-up frame has borders and a caption around its client area.
#include <atomic>

#include "os/dialog.h"
#include "os/linux/dialog_headless_templates.h"
#include "os/linux/dialog_headless_window.h"

namespace lunsen::os {
namespace {

using headless::Deliver;
using headless::Live;
using headless::Session;
using headless::Window;
using headless::WindowKind;

// The base units of "MS Shell Dlg" 8 at 96 dpi: 4 horizontal dialog units are
// 6 pixels, 8 vertical ones 13 pixels (MapDialogRect, rounding).
int UnitsToPixelsX(int units) { return (units * 6 + 2) / 4; }
int UnitsToPixelsY(int units) { return (units * 13 + 4) / 8; }

// A pop-up frame's borders; the top one holds the caption.
constexpr Rect kPopupFrame{3, 26, 3, 3};

constexpr uint32_t kSetFont = 0x0030;  // WM_SETFONT, sent before WM_INITDIALOG

const headless::DialogTemplate* FindTemplate(ModuleRef module, int id) {
    if (!module || headless::TemplateFailsToLoad(id)) return nullptr;
    for (const auto& t : headless::kDialogTemplates)
        if (t.id == id) return &t;
    return nullptr;
}

// Builds the dialog and its controls; the dialog then gets WM_SETFONT and
// WM_INITDIALOG like a fresh Windows dialog.
Window* CreateFromTemplate(Session& session, const headless::DialogTemplate& t, Window* parent,
                           DialogProcedure procedure, intptr_t param) {
    auto made = std::make_unique<Window>();
    made->kind = WindowKind::Dialog;
    made->parent = parent;
    made->procedure = procedure;
    made->text = t.caption;
    made->frame = t.child ? Rect{} : kPopupFrame;
    const int width = UnitsToPixelsX(t.cx) + made->frame.left + made->frame.right;
    const int height = UnitsToPixelsY(t.cy) + made->frame.top + made->frame.bottom;
    made->rect = {0, 0, width, height};
    Window* dialog = session.Adopt(std::move(made));
    if (parent) parent->children.push_back(dialog);

    for (const auto& c : t.controls) {
        auto control = std::make_unique<Window>();
        control->kind = c.kind;
        control->id = c.id;
        control->parent = dialog;
        control->text = c.text;
        control->rect = {UnitsToPixelsX(c.x), UnitsToPixelsY(c.y), UnitsToPixelsX(c.x + c.cx),
                         UnitsToPixelsY(c.y + c.cy)};
        dialog->children.push_back(session.Adopt(std::move(control)));
    }
    Deliver(dialog, kSetFont, 0, 0);
    Deliver(dialog, WM_INITDIALOG, 0, param);
    return dialog;
}

// WM_DESTROY goes to the window first and then to its children, so a dialog
// still finds its controls while it handles its own WM_DESTROY.
void Destroy(Window* window) {
    Deliver(window, WM_DESTROY, 0, 0);
    for (Window* child : window->children)
        if (!child->destroyed) Destroy(child);
    window->destroyed = true;
}

Window* Item(WindowHandle dialog, int id) {
    Window* parent = Live(dialog);
    if (!parent) return nullptr;
    for (Window* child : parent->children)
        if (!child->destroyed && child->id == id) return child;
    return nullptr;
}

// Top-left of a window's client area in screen coordinates.
void ClientOrigin(const Window* window, int& x, int& y) {
    x = window->rect.left + window->frame.left;
    y = window->rect.top + window->frame.top;
    if (window->parent) {
        int px = 0, py = 0;
        ClientOrigin(window->parent, px, py);
        x += px;
        y += py;
    }
}

struct Event {
    std::atomic<bool> signalled;
};

}  // namespace

intptr_t ModalDialog(ModuleRef module, int template_id, WindowHandle owner, DialogProcedure procedure, intptr_t param) {
    (void)owner;  // placement relative to the owner is the dialog's own business
    const headless::DialogTemplate* t = FindTemplate(module, template_id);
    if (!t || t->child) return -1;
    Session session;
    Window* frame = CreateFromTemplate(session, *t, nullptr, procedure, param);
    if (!frame->ended && !frame->destroyed) {
        headless::WorkModalDialog(frame);
        // Nobody closed it: the user leaves with Escape.
        if (!frame->ended && !frame->destroyed) Deliver(frame, WM_COMMAND, IDCANCEL, 0);
    }
    const intptr_t result = frame->ended ? frame->result : -1;
    if (!frame->destroyed) Destroy(frame);
    return result;
}

WindowHandle ModelessDialog(ModuleRef module, int template_id, WindowHandle parent, DialogProcedure procedure,
                            intptr_t param) {
    Window* owner = Live(parent);
    const headless::DialogTemplate* t = FindTemplate(module, template_id);
    // Windows of this backend live in a modal dialog's session; a modeless
    // dialog therefore needs a parent inside one.
    if (!t || !owner || !owner->session) return nullptr;
    return CreateFromTemplate(*owner->session, *t, t->child ? owner : nullptr, procedure, param);
}

bool EndModalDialog(WindowHandle dialog, intptr_t result) {
    Window* window = Live(dialog);
    if (!window) return false;
    window->ended = true;
    window->result = result;
    return true;
}

bool DestroyDialogWindow(WindowHandle window) {
    Window* live = Live(window);
    if (!live) return false;
    Destroy(live);
    return true;
}

intptr_t WindowUserData(WindowHandle window) {
    Window* live = Live(window);
    return live ? live->userData : 0;
}

void SetWindowUserData(WindowHandle window, intptr_t value) {
    if (Window* live = Live(window)) live->userData = value;
}

bool WindowRect(WindowHandle window, Rect& rect) {
    Window* live = Live(window);
    if (!live) return false;
    int x = 0, y = 0;
    if (live->parent) ClientOrigin(live->parent, x, y);
    rect = {live->rect.left + x, live->rect.top + y, live->rect.right + x, live->rect.bottom + y};
    return true;
}

bool ClientRect(WindowHandle window, Rect& rect) {
    Window* live = Live(window);
    if (!live) return false;
    rect = {0, 0, live->rect.right - live->rect.left - live->frame.left - live->frame.right,
            live->rect.bottom - live->rect.top - live->frame.top - live->frame.bottom};
    return true;
}

bool MoveWindowTo(WindowHandle window, int x, int y, int width, int height, bool) {
    Window* live = Live(window);
    if (!live) return false;
    live->rect = {x, y, x + width, y + height};
    return true;
}

WindowHandle DialogItem(WindowHandle dialog, int id) { return Item(dialog, id); }

bool SetItemTextAnsi(WindowHandle dialog, int id, const char* text) {
    Window* item = Item(dialog, id);
    if (!item) return false;
    item->text = text ? text : "";
    return true;
}

bool CheckItem(WindowHandle dialog, int id, uint32_t state) {
    Window* item = Item(dialog, id);
    if (!item) return false;
    if (item->kind == WindowKind::AutoCheckBox) item->checkState = state;
    return true;
}

uint32_t ItemCheckState(WindowHandle dialog, int id) {
    Window* item = Item(dialog, id);
    return item && item->kind == WindowKind::AutoCheckBox ? item->checkState : BST_UNCHECKED;
}

bool EnableItem(WindowHandle dialog, int id, bool enable) {
    Window* item = Item(dialog, id);
    if (!item) return false;
    item->enabled = enable;
    return true;
}

EventHandle CreateManualResetEvent(bool signalled) { return new Event{signalled}; }

void SignalEvent(EventHandle event) {
    if (event) static_cast<Event*>(event)->signalled = true;
}

void ResetEventSignal(EventHandle event) {
    if (event) static_cast<Event*>(event)->signalled = false;
}

bool IsEventSignalled(EventHandle event) { return event && static_cast<Event*>(event)->signalled.load(); }

void CloseEvent(EventHandle event) { delete static_cast<Event*>(event); }

// Every module of this build carries the built-in templates; any named file
// stands for it. Without a path there is no module, as on Windows.
ModuleRef ModuleHandleFromPath(const char* path) {
    if (!path || !*path) return nullptr;
    return const_cast<void*>(static_cast<const void*>(&headless::kDialogTemplates));
}

}  // namespace lunsen::os
