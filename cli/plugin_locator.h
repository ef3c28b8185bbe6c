// Where the renderer finds the plug-in: the --plugin path if given, else
// lunsen.so beside the lunsen executable, else the one this build made.
#pragma once
#include <string>

namespace lunsen::cli {

// Throws InputError (naming the places looked in) when there is none.
std::string LocatePlugin(const std::string& requested);

}  // namespace lunsen::cli
