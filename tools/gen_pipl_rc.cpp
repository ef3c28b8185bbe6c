// Writes pipl.rc, the PiPL bytes as a user-defined resource, to the file
// named by its argument (the build passes generated/resources/pipl.rc), or to
// standard output without one, so the Windows resource compiler embeds
// exactly the bytes BuildPiplBytes makes.
#include <cstdio>
#include <string>

#include "resources/pipl_bytes.h"
#include "resources/pipl_rc_text.h"

int main(int argc, char** argv) {
    const std::string text = lunsen::PiplResourceScript(lunsen::BuildPiplBytes());
    if (argc < 2) return std::fputs(text.c_str(), stdout) < 0 ? 1 : 0;
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    if (std::fclose(out) != 0 || !written) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
