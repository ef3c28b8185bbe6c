// Where the renderer finds the plug-in: the --plugin path if given, else
// lunsen.so beside the lunsen executable, else the one this build made.
#pragma once
#include <memory>
#include <string>

#include "hostrt/hostrt.h"

namespace lunsen::cli {

// Throws InputError (naming the places looked in) when there is none.
std::string LocatePlugin(const std::string& requested);

// The plug-in, located as above and loaded; the one place the renderer
// loads it. Throws InputError naming the file when it cannot be loaded.
struct LoadedPlugin {
    std::string path;
    std::unique_ptr<hostrt::PluginLibrary> library;
};
LoadedPlugin LoadPlugin(const std::string& requested);

}  // namespace lunsen::cli
