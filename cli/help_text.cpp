/*
 * Holds the texts of the two help screens and fills in the second from the plug-in's own controls.
 * kMainHelp is fixed; RenderHelp copies a template and replaces its two placeholders, one with the
 * lines of the effect options, the other with a phrase on where the defaults come from. Slider
 * ranges and default values are read from the EffectControls passed in, so they follow the plug-in
 * and not figures kept here. The layout is made of plain spaces and line breaks, which edits to
 * the texts have to preserve.
 */
#include "cli/help_text.h"

#include <algorithm>
#include <string>
#include <utility>

namespace lunsen::cli {

// A const at namespace scope would be private to this file; the extern declaration in the header,
// included above, is what lets other files link to it.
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

// {effect options} stands for the options of the effect's controls, from its
// description (effect/controls.h), with the ranges and defaults the plug-in
// registers.
constexpr char kRenderHelpTemplate[] = R"(Usage: lunsen render IN OUT [--factory-defaults] [OPTIONS]

Smooth the aliased colour edges of the picture IN and write the result to
OUT. OUT keeps IN's sample depth; its file format follows its extension
(PNG, TIFF, EXR, ... anything OpenImageIO writes). IN may be RGB, RGBA,
gray or gray+alpha; gray comes out as RGB(A). With the colour key on, OUT
gains an alpha channel.

Effect options (ranges and defaults are the plug-in's own; the defaults
{stored defaults}):
{effect options}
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

// Fills {default} in the help of a colour control. The colour is named in both cases, because it
// also holds while the key is off: green would read "off by default; the key colour is 0,255,0
// until given".
std::string KeyDefault(const EffectValues& d) {
    const std::string colour =
        std::to_string(d.keyRed) + "," + std::to_string(d.keyGreen) + "," + std::to_string(d.keyBlue);
    if (d.keyEnable) return "on by default, with the key colour " + colour;
    return "off by default; the key colour is " + colour + " until given";
}

// Where the defaults come from besides the plug-in's factory values.
std::string StoredDefaultsText(const StoredDefaults& stored, bool factoryDefaults) {
    // Each of these phrases continues the template's "the defaults" and so starts with a verb; the
    // template supplies the closing bracket and colon. --factory-defaults is tested first, so
    // stored values are not mentioned when it is given, even if there are some.
    if (factoryDefaults) return "are its factory defaults, as --factory-defaults asks";
    if (stored.changesDefaults()) return "include those stored in " + stored.iniPath + "; see --factory-defaults";
    // The break inside this phrase keeps the finished help within its line width, since nothing
    // wraps the text later.
    return "include any stored with the effect's Options dialog in lunsen.ini beside\nthe plug-in; see "
           "--factory-defaults";
}

// The help's column of option texts.
constexpr size_t kHelpColumn = 22;

// The lines of the effect's options: each control's option, what follows
// it, and its text with {range} and {default} filled in.
std::string EffectOptionsText(const EffectControls& controls, const EffectValues& defaults) {
    std::string text;
    for (const effect::Control& c : effect::kControls) {
        // Controls without a command-line option have no place in this help.
        if (!c.cliOption) continue;
        std::string help = c.cliHelp, range, dephault;
        if (c.kind == effect::ControlKind::kSlider) {
            // The range comes from what the plug-in registered, looked up by the control's id and
            // checked against the slider type, so a changed limit shows up here without an edit.
            const ParamDefinition& slider = controls.Get(static_cast<ParamId>(c.id), PF_Param_SLIDER);
            range = std::to_string(slider.validMin) + ".." + std::to_string(slider.validMax);
            // The first entry of values is a pointer to a member of EffectValues, so this reads
            // the control's own field out of defaults.
            dephault = std::to_string(defaults.*c.values[0]);
        } else if (c.kind == effect::ControlKind::kColor) {
            dephault = KeyDefault(defaults);
        }
        // For kinds other than slider and colour both values are still empty, and a placeholder in
        // their help would simply vanish. The search resumes after the inserted value, so a value
        // is not itself searched and the loop ends even if it contained the key.
        for (const auto& [key, value] :
             {std::pair<std::string, std::string>{"{range}", range}, {"{default}", dephault}})
            for (size_t at = help.find(key); at != std::string::npos; at = help.find(key, at + value.size()))
                help.replace(at, key.size(), value);
        // cliValue has to point to a string; an empty one marks an option that takes no value, and
        // then no trailing space is added.
        std::string usage = std::string("  ") + c.cliOption + (*c.cliValue ? std::string(" ") + c.cliValue : "");
        // Up to 21 characters, the usage is padded to column 22, which leaves at least one space
        // before the help. From 22 on it gets a line of its own, and the help starts on the next
        // one at the same column.
        usage = usage.size() < kHelpColumn ? usage + std::string(kHelpColumn - usage.size(), ' ')
                                           : usage + "\n" + std::string(kHelpColumn, ' ');
        // The first line of the help follows the usage, later ones are indented to the column. For
        // "ab\ncd" (5 characters) the first pass ends at 2 and sets start to 3; the second finds
        // no break, ends at 5 and sets start to 6, which stops the loop. Because of the <=, an
        // option with empty help still gets its usage line.
        for (size_t start = 0, line = 0; start <= help.size(); ++line) {
            const size_t end = std::min(help.find('\n', start), help.size());
            text += (line ? std::string(kHelpColumn, ' ') : usage) + help.substr(start, end - start) + "\n";
            start = end + 1;
        }
    }
    // This needs at least one control with an option, as pop_back on an empty string is undefined.
    text.pop_back();  // the template ends the line
    return text;
}

}  // namespace

// factoryDefaults changes only the phrase about the origin of the defaults. The numbers come from
// controls, so the caller must pass controls set up with the same choice, or phrase and numbers
// would disagree.
std::string RenderHelp(const EffectControls& controls, bool factoryDefaults) {
    const EffectValues defaults = controls.Defaults();
    std::string text = kRenderHelpTemplate;
    // The pairs are applied in this order, so the effect options are already in the text when
    // {stored defaults} is looked for.
    const std::pair<std::string, std::string> values[] = {
        {"{effect options}", EffectOptionsText(controls, defaults)},
        {"{stored defaults}", StoredDefaultsText(controls.stored(), factoryDefaults)}};
    // The search goes on behind each inserted value, so an ini path that happened to contain the
    // placeholder would not be expanded again and again.
    for (const auto& [key, value] : values)
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
            text.replace(at, key.size(), value);
    return text;
}

}  // namespace lunsen::cli
