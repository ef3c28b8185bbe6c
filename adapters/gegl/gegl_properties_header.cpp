// Writes the C header lunsen_smooth.c takes its properties from: for each
// control of the effect's description with a GEGL name, its label,
// description, default and range as LUNSEN_GEGL_<NAME>_LABEL, _HELP,
// _DEFAULT, _MIN and _MAX, and the frame size limit as LUNSEN_GEGL_MAX_SIDE.
// GEGL's property macros are C, so the build runs this to bring the
// description to them. Usage: gegl_properties_header OUT.h
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "effect/controls.h"
#include "effect/pixels.h"

namespace {

using lunsen::effect::Control;
using lunsen::effect::ControlKind;

std::string Quoted(const char* text) {
    std::string out = "\"";
    for (const char* p = text; *p; ++p) {
        if (*p == '"' || *p == '\\') out += '\\';
        out += *p;
    }
    return out + '"';
}

std::string Upper(const char* text) {
    std::string out;
    for (const char* p = text; *p; ++p) out += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    return out;
}

// GEGL takes a colour's default as text: "white", or "#rrggbb".
std::string ColourText(const Control& c) {
    const auto& f = c.factory;
    if (f[0] == 255 && f[1] == 255 && f[2] == 255) return "\"white\"";
    char text[16];
    std::snprintf(text, sizeof text, "\"#%02x%02x%02x\"", f[0] & 255, f[1] & 255, f[2] & 255);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gegl_properties_header OUT.h\n");
        return 2;
    }
    std::string text =
        "/* Written by the build (adapters/gegl/gegl_properties_header.cpp) from\n"
        " * effect/controls.h and effect/pixels.h. */\n"
        "#ifndef LUNSEN_GEGL_PROPERTIES_H\n#define LUNSEN_GEGL_PROPERTIES_H\n\n";
    text += "#define LUNSEN_GEGL_MAX_SIDE " + std::to_string(lunsen::effect::kMaxSide) + "\n";
    for (const Control& c : lunsen::effect::kControls) {
        if (!c.geglName) continue;
        const std::string p = "#define LUNSEN_GEGL_" + Upper(c.geglName) + "_";
        text += "\n" + p + "LABEL " + Quoted(c.label) + "\n" + p + "HELP " + Quoted(c.description) + "\n";
        switch (c.kind) {
        case ControlKind::kSlider:
            text += p + "DEFAULT " + std::to_string(c.factory[0]) + "\n" + p + "MIN " + std::to_string(c.valid.min) +
                    "\n" + p + "MAX " + std::to_string(c.valid.max) + "\n";
            break;
        case ControlKind::kCheckbox: text += p + "DEFAULT " + (c.factory[0] ? "TRUE" : "FALSE") + "\n"; break;
        case ControlKind::kColor: text += p + "DEFAULT " + ColourText(c) + "\n"; break;
        default: break;
        }
    }
    text += "\n#endif\n";
    // Written only when it changes, so that nothing rebuilds for nothing.
    std::ifstream old(argv[1], std::ios::binary);
    const std::string before{std::istreambuf_iterator<char>(old), std::istreambuf_iterator<char>()};
    if (before == text) return 0;
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << text;
    return out.good() ? 0 : 1;
}
