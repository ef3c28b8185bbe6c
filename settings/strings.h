// The localised texts and the language rule.
#pragma once
#include <cstdint>

namespace lunsen {

// The text of entry `id` by the language rule; "-" for an unknown id. The
// pointer stays valid for the life of the library.
const char* GetString(int32_t id);
// Parses the host's command line for the -L option, once per process.
void ParseHostCommandLine();

}  // namespace lunsen
