// Helpers shared by the Windows test programs that run under wine.
#pragma once
#include <string>

namespace lunsen::wintest {

// The Windows path of a file the native side names by its Unix path: wine
// maps the Unix root to drive Z:.
inline std::string WindowsPath(std::string unix_path) {
    for (char& c : unix_path)
        if (c == '/') c = '\\';
    return unix_path.rfind("\\", 0) == 0 ? "Z:" + unix_path : unix_path;
}

// The lunsen.aex the Windows build made.
inline std::string PluginPath() { return WindowsPath(LUNSEN_PLUGIN_PATH); }

}  // namespace lunsen::wintest
