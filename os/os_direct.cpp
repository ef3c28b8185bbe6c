// The queries of os/os.h as the plug-in makes them: straight to the system.
#include "os/os.h"
#include "os/system.h"

namespace lunsen::os {

std::string CommandLine() { return system::CommandLine(); }
unsigned AnsiCodePage() { return system::AnsiCodePage(); }
bool ShiftKeyPressed() { return system::ShiftKeyPressed(); }

}  // namespace lunsen::os
