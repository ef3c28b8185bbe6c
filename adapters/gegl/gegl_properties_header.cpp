// Writes the C header lunsen_smooth.c takes its properties from, all from
// the effect's description: LUNSEN_GEGL_PROPERTIES, the operation's
// property list for GEGL's property macros (each control with a GEGL name:
// its kind, label, default, description and range); LUNSEN_GEGL_VALUES(o),
// the properties' values in the order lunsen_gegl_render takes them, and
// their number LUNSEN_GEGL_VALUE_COUNT; and the frame size limit
// LUNSEN_GEGL_MAX_SIDE. GEGL's property macros are C, so the build runs this
// to bring the description to them. Usage: gegl_properties_header OUT.h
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
    std::string properties = "\n#define LUNSEN_GEGL_PROPERTIES";
    for (const Control& c : lunsen::effect::kControls) {
        if (!c.geglName) {
            if (c.valueCount() == 0) continue;
            std::fprintf(stderr, "gegl_properties_header: control %d has values but no GEGL name\n", c.id);
            return 1;
        }
        const std::string line = " \\\n    ";
        const std::string head = std::string(c.geglName) + ", " + Quoted(c.label) + ", ";
        const std::string help = " description(" + Quoted(c.description) + ")";
        switch (c.kind) {
        case ControlKind::kSlider:
            properties += line + "property_int(" + head + std::to_string(c.factory[0]) + ")" + help + " value_range(" +
                          std::to_string(c.valid.min) + ", " + std::to_string(c.valid.max) + ")";
            break;
        case ControlKind::kCheckbox:
            properties += line + "property_boolean(" + head + (c.factory[0] ? "TRUE" : "FALSE") + ")" + help;
            break;
        case ControlKind::kColor: properties += line + "property_color(" + head + ColourText(c) + ")" + help; break;
        default: std::fprintf(stderr, "gegl_properties_header: control %d is of no kind GEGL has\n", c.id); return 1;
        }
    }
    text += properties + "\n";
    // The values as lunsen_gegl_render takes them, from the properties o;
    // a colour's channels through LUNSEN_GEGL_CHANNEL(colour, index), which
    // the operation defines.
    text += "\n#define LUNSEN_GEGL_VALUE_COUNT " + std::to_string(lunsen::effect::kValueCount) + "\n";
    text += "#define LUNSEN_GEGL_VALUES(o) {";
    for (size_t i = 0; i < lunsen::effect::kValueList.size(); ++i) {
        const lunsen::effect::ControlValue& v = lunsen::effect::kValueList[i];
        const std::string property = std::string("(o)->") + v.control->geglName;
        text += std::string(i ? ", " : " ") +
                (v.control->kind == ControlKind::kColor
                     ? "LUNSEN_GEGL_CHANNEL(" + property + ", " + std::to_string(v.index) + ")"
                     : property);
    }
    text += " }\n";
    text += "\n#endif\n";
    // Written only when it changes, so that nothing rebuilds for nothing.
    std::ifstream old(argv[1], std::ios::binary);
    const std::string before{std::istreambuf_iterator<char>(old), std::istreambuf_iterator<char>()};
    if (before == text) return 0;
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << text;
    return out.good() ? 0 : 1;
}
