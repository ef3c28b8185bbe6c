// The operating system's own answers to the queries of os/os.h, asked
// directly. In the plug-in the queries are these answers (os_direct.cpp);
// test programs link tests/seams/ in place of os_direct.cpp, which lets a
// test choose an answer and otherwise falls back on these.
#pragma once
#include <string>

namespace lunsen::os::system {

std::string CommandLine();
unsigned AnsiCodePage();
bool ShiftKeyPressed();

}  // namespace lunsen::os::system
