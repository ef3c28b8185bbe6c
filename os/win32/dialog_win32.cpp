// The dialog calls on the Windows API. Texts go through the ANSI functions, so
// the bytes reach the window system as they are and it reads them in the
// process's ANSI code page.
//
// The dialogs themselves are created through the wide functions: the
// templates' own texts (the frame's caption and OK) are UTF-16 and must not
// pass through the ANSI code page, where a Japanese system has no "确"
// (wine converts an ANSI dialog's template texts that way). None of the
// messages the dialog procedure handles carries text, so for it the two
// forms are the same.
#include "os/dialog.h"

// The constants above, captured before <windows.h> takes their names as macros,
// are checked against the real ones below.
namespace {
constexpr uint32_t kOurDestroy = lunsen::os::WM_DESTROY;
constexpr uint32_t kOurInitDialog = lunsen::os::WM_INITDIALOG;
constexpr uint32_t kOurCommand = lunsen::os::WM_COMMAND;
constexpr int kOurCancel = lunsen::os::IDCANCEL;
constexpr uint32_t kOurUnchecked = lunsen::os::BST_UNCHECKED;
constexpr uint32_t kOurChecked = lunsen::os::BST_CHECKED;
}  // namespace

#include <windows.h>

static_assert(kOurDestroy == WM_DESTROY && kOurInitDialog == WM_INITDIALOG && kOurCommand == WM_COMMAND &&
              kOurCancel == IDCANCEL && kOurUnchecked == BST_UNCHECKED && kOurChecked == BST_CHECKED);
static_assert(sizeof(lunsen::os::Rect) == sizeof(RECT));
static_assert(sizeof(intptr_t) == sizeof(INT_PTR) && sizeof(uintptr_t) == sizeof(WPARAM) &&
              sizeof(intptr_t) == sizeof(LPARAM));

namespace lunsen::os {
namespace {

HWND W(WindowHandle window) { return static_cast<HWND>(window); }

// Same signature as DLGPROC apart from the opaque window handle type.
DLGPROC Procedure(DialogProcedure procedure) { return reinterpret_cast<DLGPROC>(procedure); }

void ToRect(const RECT& from, Rect& to) { to = {from.left, from.top, from.right, from.bottom}; }

}  // namespace

intptr_t ModalDialog(ModuleRef module, int template_id, WindowHandle owner, DialogProcedure procedure, intptr_t param) {
    return DialogBoxParamW(static_cast<HINSTANCE>(module), MAKEINTRESOURCEW(template_id), W(owner),
                           Procedure(procedure), param);
}

WindowHandle ModelessDialog(ModuleRef module, int template_id, WindowHandle parent, DialogProcedure procedure,
                            intptr_t param) {
    return CreateDialogParamW(static_cast<HINSTANCE>(module), MAKEINTRESOURCEW(template_id), W(parent),
                              Procedure(procedure), param);
}

bool EndModalDialog(WindowHandle dialog, intptr_t result) { return EndDialog(W(dialog), result); }

bool DestroyDialogWindow(WindowHandle window) { return DestroyWindow(W(window)); }

intptr_t WindowUserData(WindowHandle window) { return GetWindowLongPtrA(W(window), GWLP_USERDATA); }

void SetWindowUserData(WindowHandle window, intptr_t value) { SetWindowLongPtrA(W(window), GWLP_USERDATA, value); }

bool WindowRect(WindowHandle window, Rect& rect) {
    RECT r;
    if (!GetWindowRect(W(window), &r)) return false;
    ToRect(r, rect);
    return true;
}

bool ClientRect(WindowHandle window, Rect& rect) {
    RECT r;
    if (!GetClientRect(W(window), &r)) return false;
    ToRect(r, rect);
    return true;
}

bool MoveWindowTo(WindowHandle window, int x, int y, int width, int height, bool repaint) {
    return MoveWindow(W(window), x, y, width, height, repaint);
}

WindowHandle DialogItem(WindowHandle dialog, int id) { return GetDlgItem(W(dialog), id); }

bool SetItemTextAnsi(WindowHandle dialog, int id, const char* text) { return SetDlgItemTextA(W(dialog), id, text); }

bool CheckItem(WindowHandle dialog, int id, uint32_t state) { return CheckDlgButton(W(dialog), id, state); }

uint32_t ItemCheckState(WindowHandle dialog, int id) { return IsDlgButtonChecked(W(dialog), id); }

bool EnableItem(WindowHandle dialog, int id, bool enable) {
    HWND item = GetDlgItem(W(dialog), id);
    if (!item) return false;
    EnableWindow(item, enable);
    return true;
}

EventHandle CreateManualResetEvent(bool signalled) { return CreateEventA(nullptr, TRUE, signalled, nullptr); }

void SignalEvent(EventHandle event) { SetEvent(event); }

void ResetEventSignal(EventHandle event) { ResetEvent(event); }

bool IsEventSignalled(EventHandle event) { return WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }

void CloseEvent(EventHandle event) {
    if (event) CloseHandle(event);
}

ModuleRef ModuleHandleFromPath(const char* path) { return path && *path ? GetModuleHandleA(path) : nullptr; }

}  // namespace lunsen::os
