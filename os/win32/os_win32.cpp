// The Windows answers, straight from the system.
#include <windows.h>

#include "os/os.h"
#include "os/system.h"

namespace lunsen::os {

// Each function here puts one question to Windows and returns its answer, keeping nothing between
// calls.
int ReadIniInt(const std::string& path, const char* section, const char* key, int default_value) {
    // The API returns UINT; the cast brings a stored -1 (0xFFFFFFFF) back as -1.
    return static_cast<int>(GetPrivateProfileIntA(section, key, default_value, path.c_str()));
}

bool WriteIniString(const std::string& path, const char* section, const char* key, const char* value) {
    return WritePrivateProfileStringA(section, key, value, path.c_str()) != FALSE;
}

std::string system::CommandLine() {
    const char* line = GetCommandLineA();
    return line ? line : "";
}

unsigned system::AnsiCodePage() { return GetACP(); }

// GetKeyState sets the top bit while held, so the SHORT is negative.
bool system::ShiftKeyPressed() { return GetKeyState(VK_SHIFT) < 0; }

}  // namespace lunsen::os
