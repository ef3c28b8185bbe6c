// Test configuration: lets a test choose what the operating system reports
// for the command line, the ANSI code page and the Shift key, in both builds.
// An unset override (std::nullopt) gives the real answer again. Only test
// programs have these (lunsen_testable): the plug-in asks the system directly.
#pragma once
#include <optional>
#include <string>

namespace lunsen::os::test {

void OverrideCommandLine(std::optional<std::string> line);
void OverrideAnsiCodePage(std::optional<unsigned> code_page);
void OverrideShiftKey(std::optional<bool> pressed);

}  // namespace lunsen::os::test
