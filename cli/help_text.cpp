#include "cli/help_text.h"

#include <map>

namespace lunsen::cli {

const char kMainHelp[] = R"(Usage: lunsen render IN OUT [OPTIONS]
       lunsen --help | --version

lunsen smooths aliased (stair-stepped) colour edges in pictures and picture
sequences with the lunsen video effect. It loads the effect plug-in
(lunsen.so) and drives it the way After Effects does, so the pixels are
exactly those the effect gives in a composition.

Commands:
  render IN OUT [--factory-defaults] [OPTIONS]
                  smooth the picture (or sequence) IN into OUT, with the
                  defaults stored in lunsen.ini beside the plug-in unless
                  --factory-defaults; see 'lunsen render --help'

Options:
  -h, --help      show this help and exit
  -V, --version   show the version of lunsen and of the plug-in, and exit
      --plugin PATH
                  with --version: the plug-in to ask

Examples:
  lunsen render drawing.png smooth.png
  lunsen render 'shot/f_####.exr' 'out/f_####.exr' --frames 1-240

Exit status: 0 on success, 1 if a file could not be read or written or a
frame failed, 2 for a wrong command line.
)";

namespace {

// {OPTION range} and {OPTION default} stand for what the plug-in registers.
constexpr char kRenderHelpTemplate[] = R"(Usage: lunsen render IN OUT [--factory-defaults] [OPTIONS]

Smooth the aliased colour edges of the picture IN and write the result to
OUT. OUT keeps IN's sample depth; its file format follows its extension
(PNG, TIFF, EXR, ... anything OpenImageIO writes). IN may be RGB, RGBA,
gray or gray+alpha; gray comes out as RGB(A). With the colour key on, OUT
gains an alpha channel.

Effect options (ranges and defaults are the plug-in's own; the defaults
{stored defaults}):
  --threshold N       colour difference, {--threshold range}, above which neighbouring
                      pixels form an edge (default {--threshold default})
  --softness N        how far smoothing reaches along an edge, {--softness range};
                      0 turns smoothing off (default {--softness default})
  --bias N            shape of the blend ramps, {--bias range} (default {--bias default})
  --key R,G,B | --key '#RRGGBB'
                      turn the colour key on with this key colour: pixels of
                      that colour become transparent before smoothing, so the
                      borders of the removed areas come out smooth
                      ({--key default})
  --key-threshold N   largest colour distance, {--key-threshold range}, still counted as the
                      key colour (default {--key-threshold default}); needs --key. The distance is
                      |R-r| + |G-g| + |B-b| on the 8-bit scale, compared at
                      the render depth: 0 asks for the exact colour, which
                      16-bit and float files rarely hold; try 1 there
  --invert            keep only the key colour instead; needs --key
  --factory-defaults  start from the effect's factory defaults, whatever
                      lunsen.ini beside the plug-in stores (a render farm's
                      choice: the command line alone decides the pixels)

Pixel options:
  --depth 8|16|32     render in 8-bit, 16-bit or 32-bit float (default: as
                      stored in IN: 8-bit files at 8, 16-bit at 16, half and
                      float at 32)
  --straight          IN's colour is not premultiplied by alpha, whatever
                      its format says
  --premultiplied     IN's colour is premultiplied by alpha: divide before
                      the effect and multiply after, whatever its format says
                      (by default only EXR, and TIFF marked so, are taken as
                      premultiplied)

Sequences:
  IN and OUT may hold a frame-number pattern: '#' repeated (f_####.png is
  f_0001.png, f_0002.png, ..., and f_-001.png for -1) or printf style %d /
  %04d. Quote it for the shell. An IN that names an existing file is that
  one file, '#' and '%' included.
  --frames A-B        render frames A to B (or the one frame A); a negative
                      number takes a minus sign: -5--1, -5-3; without it,
                      every file matching IN is rendered
  --jobs N            frames rendered at once, 1..1024 (default: one per
                      processor this process may use)
  --quiet, -q         no progress and no summary, only errors

Other options:
  --compare FILE      also write a before/after picture: IN and OUT side by
                      side, and below them the busiest 64x64 edge area of
                      both magnified 4x; for a sequence FILE needs a pattern
  --plugin PATH       the plug-in to load (default: lunsen.so beside the
                      lunsen program, else the one of the build)
  -h, --help          show this help and exit

OUT is written whole or not at all: to a temporary file beside it, renamed
into place when complete. OUT may not be IN. A missing or unreadable frame
is reported by name; the other frames still render.

Examples:
  lunsen render cel.png cel-smooth.png
  lunsen render cel.png cel-smooth.png --softness 40 --compare look.png
  lunsen render cel-key.png cel-cut.png --key '#00FF00' --key-threshold 8
  lunsen render 'in/f_%04d.exr' 'out/f_%04d.exr' --frames 1-48 --jobs 8

Exit status:
  0  every frame was rendered
  1  a file could not be read or written, the plug-in failed, or a frame of
     a sequence was missing or failed (the others are written)
  2  the command line is wrong (unknown option, value out of range, OUT the
     same file as IN, ...)
  130, 143  interrupted by SIGINT or SIGTERM; no partial files are left
)";

std::string KeyDefault(const EffectValues& d) {
    const std::string colour = std::to_string(d.keyR) + "," + std::to_string(d.keyG) + "," + std::to_string(d.keyB);
    if (d.colorkeyEnable) return "on by default, with the key colour " + colour;
    return "off by default; the key colour is " + colour + " until given";
}

// Where the defaults come from besides the plug-in's factory values.
std::string StoredDefaultsText(const StoredDefaults& stored, bool factoryDefaults) {
    if (factoryDefaults) return "are its factory defaults, as --factory-defaults asks";
    if (stored.changesDefaults()) return "include those stored in " + stored.iniPath + "; see --factory-defaults";
    return "include any stored with the effect's Options dialog in lunsen.ini beside\nthe plug-in; see "
           "--factory-defaults";
}

}  // namespace

std::string RenderHelp(const EffectControls& controls, bool factoryDefaults) {
    const EffectValues defaults = controls.Defaults();
    std::map<std::string, std::string> values{{"{--key default}", KeyDefault(defaults)},
                                              {"{stored defaults}", StoredDefaultsText(controls.stored(), factoryDefaults)}};
    for (const SliderOption& option : kSliderOptions) {
        const ParamDefinition& slider = controls.Get(option.id, PF_Param_SLIDER);
        const std::string name = option.name;
        values["{" + name + " range}"] = std::to_string(slider.validMin) + ".." + std::to_string(slider.validMax);
        values["{" + name + " default}"] = std::to_string(defaults.*option.field);
    }
    std::string text = kRenderHelpTemplate;
    for (const auto& [key, value] : values)
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
            text.replace(at, key.size(), value);
    return text;
}

}  // namespace lunsen::cli
