// The Windows answers, straight from the system.
#include <windows.h>

#include "os/os.h"
#include "os/os_test_seam.h"

namespace lunsen::os {

int ReadIniInt(const std::string& path, const char* section, const char* key,
                   int default_value) {
    return static_cast<int>(GetPrivateProfileIntA(section, key, default_value, path.c_str()));
}

bool WriteIniString(const std::string& path, const char* section, const char* key,
                        const char* value) {
    return WritePrivateProfileStringA(section, key, value, path.c_str()) != FALSE;
}

std::string CommandLine() {
    if (std::optional<std::string> line = detail::CommandLineOverride()) return *line;
    const char* line = GetCommandLineA();
    return line ? line : "";
}

unsigned AnsiCodePage() {
    if (std::optional<unsigned> code_page = detail::AnsiCodePageOverride()) return *code_page;
    return GetACP();
}

bool ShiftKeyPressed() {
    if (std::optional<bool> pressed = detail::ShiftKeyOverride()) return *pressed;
    return GetKeyState(VK_SHIFT) < 0;
}

}  // namespace lunsen::os
