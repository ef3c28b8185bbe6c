// The window-system calls the Options dialog makes: modal and modeless dialog
// boxes from a module's templates, window data and placement, control texts
// and states, a manual-reset event, and the module handle of a loaded file.
// os/win32/ calls the Windows API; os/linux/ is a small in-process window
// system with the same behaviour, so the dialog logic runs in native tests.
//
// Texts are 8-bit strings passed through unchanged (the ANSI interfaces).
#pragma once
#include <cstdint>

#if defined(_WIN32)
#define LUNSEN_DIALOG_CALLBACK __stdcall
#else
#define LUNSEN_DIALOG_CALLBACK
#endif

namespace lunsen::os {

using WindowHandle = void*;  // HWND
using ModuleRef = void*;     // HMODULE
using EventHandle = void*;   // a manual-reset event HANDLE

// The dialog procedure's shape (DLGPROC): the result is pointer-sized.
using DialogProcedure = intptr_t(LUNSEN_DIALOG_CALLBACK*)(WindowHandle window, uint32_t message, uintptr_t wparam,
                                                          intptr_t lparam);

// Window messages and values the dialog code uses, with their Windows values.
// (The names are the window system's own; this header is included before
// <windows.h> wherever both are needed.)
inline constexpr uint32_t WM_DESTROY = 0x0002;
inline constexpr uint32_t WM_INITDIALOG = 0x0110;
inline constexpr uint32_t WM_COMMAND = 0x0111;
inline constexpr int IDCANCEL = 2;
inline constexpr uint32_t BST_UNCHECKED = 0;
inline constexpr uint32_t BST_CHECKED = 1;

// The control id a WM_COMMAND is about: the low 16 bits of wparam.
inline constexpr int CommandId(uintptr_t wparam) { return static_cast<int>(wparam & 0xffff); }

// A window rectangle in pixels, laid out as the window system's RECT.
struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// Runs a modal dialog from template `template_id` of `module`, owned by
// `owner`, with `param` as the WM_INITDIALOG lparam; returns the EndDialog
// result, or -1 when the dialog could not be created (DialogBoxParamW).
intptr_t ModalDialog(ModuleRef module, int template_id, WindowHandle owner, DialogProcedure procedure, intptr_t param);
// Creates a modeless dialog (a child when its template says so) of `parent`;
// null when it could not be created (CreateDialogParamW).
WindowHandle ModelessDialog(ModuleRef module, int template_id, WindowHandle parent, DialogProcedure procedure,
                            intptr_t param);
// Ends a modal dialog with `result` (EndDialog); false on failure.
bool EndModalDialog(WindowHandle dialog, intptr_t result);
// Destroys a window and its children (DestroyWindow); false on failure.
bool DestroyDialogWindow(WindowHandle window);

// The pointer-sized value a window keeps for its owner (GWLP_USERDATA).
intptr_t WindowUserData(WindowHandle window);
void SetWindowUserData(WindowHandle window, intptr_t value);

// The window's rectangle in screen coordinates (GetWindowRect) and its client
// area, whose top-left is always (0, 0) (GetClientRect). False on failure,
// leaving `rect` as it was.
bool WindowRect(WindowHandle window, Rect& rect);
bool ClientRect(WindowHandle window, Rect& rect);
// Moves and sizes a window: screen coordinates for a top-level window, the
// parent's client coordinates for a child (MoveWindow).
bool MoveWindowTo(WindowHandle window, int x, int y, int width, int height, bool repaint);

// Controls of a dialog, by id.
WindowHandle DialogItem(WindowHandle dialog, int id);                 // GetDlgItem
bool SetItemTextAnsi(WindowHandle dialog, int id, const char* text);  // SetDlgItemTextA
bool CheckItem(WindowHandle dialog, int id, uint32_t state);          // CheckDlgButton
uint32_t ItemCheckState(WindowHandle dialog, int id);                 // IsDlgButtonChecked
bool EnableItem(WindowHandle dialog, int id, bool enable);            // EnableWindow

// A manual-reset event (CreateEventA, SetEvent, ResetEvent, a zero-timeout
// wait, CloseHandle). Null when it could not be created.
EventHandle CreateManualResetEvent(bool signalled);
void SignalEvent(EventHandle event);
void ResetEventSignal(EventHandle event);
bool IsEventSignalled(EventHandle event);
void CloseEvent(EventHandle event);

// The handle of an already-loaded module by its file path (GetModuleHandleA);
// null when no such module is loaded.
ModuleRef ModuleHandleFromPath(const char* path);

}  // namespace lunsen::os
