// Writes resources/pipl.rc: the PiPL bytes as a user-defined resource, so the
// Windows resource compiler embeds exactly the bytes BuildPiplBytes makes.
#include <cstdio>

#include "resources/pipl_bytes.h"
#include "resources/pipl_rc_text.h"

int main() {
    std::fputs(lunsen::PiplResourceScript(lunsen::BuildPiplBytes()).c_str(), stdout);
    return 0;
}
