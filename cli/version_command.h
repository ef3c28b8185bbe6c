// `lunsen --version`: lunsen's own version, and the plug-in's as the plug-in
// reports it at global setup.
#pragma once
#include <string>

namespace lunsen::cli {

// Returns the exit status; throws InputError when no plug-in can be loaded.
int RunVersion(const std::string& plugin);

}  // namespace lunsen::cli
