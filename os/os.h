// The operating-system facilities the plug-in uses, behind plain functions:
// os/win32/ calls the Windows API; os/linux/ answers for the native build,
// whose dialogs run on a headless window system so native tests drive them.
// The dialog calls have their own header, os/dialog.h.
#pragma once
#include <string>

namespace lunsen::os {

// The integer value of `key` in `section` of the INI file at `path`, or
// `default_value` when the file, section or key is missing or the value is
// empty (GetPrivateProfileIntA).
int ReadIniInt(const std::string& path, const char* section, const char* key, int default_value);

// Sets `key` in `section` to `value`, creating the file and the section when
// needed (WritePrivateProfileStringA). False when nothing could be written.
bool WriteIniString(const std::string& path, const char* section, const char* key, const char* value);

// The process's command line as one 8-bit string (GetCommandLineA).
std::string CommandLine();

// The process's ANSI code page: 936 Simplified Chinese, 932 Japanese,
// 1252 Western, ... (GetACP).
unsigned AnsiCodePage();

// Whether the Shift key is held down right now (GetKeyState(VK_SHIFT) < 0).
bool ShiftKeyPressed();

}  // namespace lunsen::os
