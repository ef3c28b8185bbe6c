/*
 * Turns the words of a render command line into RenderOptions, in two steps. ParseRenderOptions
 * settles what needs no plug-in and queues the effect's options as text in effectArgs, since their
 * ranges are not known yet. ResolveEffectValues must run after it, with an EffectControls built
 * from the plug-in's parameter definitions: it lays the queued texts over the defaults and checks
 * each slider against its own range. Mistakes in the arguments are thrown as UsageError.
 */
#include "cli/render_options.h"

#include <charconv>
#include <functional>
#include <map>
#include <stdexcept>
#include <string_view>

#include "cli/cli_errors.h"

namespace lunsen::cli {

namespace {

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// Parses into a long long, so a number too big for int is compared with the range instead of being
// cut down to fit. Signs other than '-' and spaces are refused, as from_chars skips neither.
int ParseInt(std::string_view option, std::string_view text, int low, int high) {
    long long value = 0;
    const auto [ptr, err] = std::from_chars(text.data(), text.data() + text.size(), value);
    const std::string range = std::to_string(low) + ".." + std::to_string(high);
    // For a number too long even for long long, from_chars still moves ptr past its digits, so it
    // gets by here and receives the range message below. "12x" stops at the x and is reported as
    // no whole number.
    if (text.empty() || err == std::errc::invalid_argument || ptr != text.data() + text.size())
        throw UsageError("lunsen: " + std::string(option) + " needs a whole number " + range + " (got " + Quoted(text) +
                         ")");
    if (err == std::errc::result_out_of_range || value < low || value > high)
        throw UsageError("lunsen: " + std::string(option) + " must be " + range + " (got " + std::string(text) + ")");
    return static_cast<int>(value);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "R,G,B" with each 0..255, or "#RRGGBB".
void ParseKeyColor(std::string_view text, EffectValues& effect) {
    const auto bad = [&] {
        return UsageError("lunsen: --key must be R,G,B (each 0..255) or '#RRGGBB' (got " + Quoted(text) + ")");
    };
    if (!text.empty() && text[0] == '#') {
        if (text.size() != 7) throw bad();
        int rgb[3];
        for (int i = 0; i < 3; ++i) {
            const int high = HexDigit(text[1 + 2 * i]), low = HexDigit(text[2 + 2 * i]);
            if (high < 0 || low < 0) throw bad();
            // Two digits make one channel: "#FF8000" gives 15 * 16 + 15 = 255, then 8 * 16 + 0 =
            // 128, then 0.
            rgb[i] = high * 16 + low;
        }
        // Written only once all three channels have parsed, so a bad text leaves the effect as it
        // was.
        effect.keyRed = rgb[0], effect.keyGreen = rgb[1], effect.keyBlue = rgb[2];
        return;
    }
    int rgb[3];
    std::string_view rest = text;
    for (int i = 0; i < 3; ++i) {
        const size_t comma = rest.find(',');
        // The first two parts must be followed by a comma and the third must not: "1,2" fails at i
        // = 1 and "1,2,3,4" at i = 2.
        if ((i < 2) == (comma == std::string_view::npos)) throw bad();
        const std::string_view part = rest.substr(0, comma);
        long long value = -1;
        const auto [ptr, err] = std::from_chars(part.data(), part.data() + part.size(), value);
        if (part.empty() || err != std::errc() || ptr != part.data() + part.size() || value < 0 || value > 255)
            throw bad();
        rgb[i] = static_cast<int>(value);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    effect.keyRed = rgb[0], effect.keyGreen = rgb[1], effect.keyBlue = rgb[2];
}

const char* TypeName(PF_ParamType type) {
    switch (type) {
    case PF_Param_SLIDER: return "slider";
    case PF_Param_CHECKBOX: return "checkbox";
    case PF_Param_COLOR: return "colour";
    default: return "parameter";
    }
}

}  // namespace

EffectControls::EffectControls(std::vector<ParamDefinition> definitions, StoredDefaults stored)
    : definitions_(std::move(definitions)), stored_(std::move(stored)) {}

// Both id and type must match. The reference points into definitions_, so it is valid only as long
// as this object.
const ParamDefinition& EffectControls::Get(ParamId id, PF_ParamType type) const {
    for (const ParamDefinition& d : definitions_)
        if (d.id == id && d.type == type) return d;
    throw std::out_of_range(std::string("no ") + TypeName(type) + " with id " + std::to_string(id));
}

EffectValues EffectControls::Defaults() const {
    EffectValues values{};
    for (const SliderOption& option : kSliderOptions) values.*option.field = Get(option.id, PF_Param_SLIDER).dephault;
    values.keyEnable = Get(kIdColorkeyEnable, PF_Param_CHECKBOX).dephault != 0;
    values.keyInvert = Get(kIdColorkeyInvert, PF_Param_CHECKBOX).dephault != 0;
    const std::array<int, 3>& key = Get(kIdKeyColor, PF_Param_COLOR).colour;
    values.keyRed = key[0], values.keyGreen = key[1], values.keyBlue = key[2];
    return values;
}

// Works on a local copy and stores it in options.effect only after every check has passed; a throw
// leaves options unchanged.
void ResolveEffectValues(RenderOptions& options, const EffectControls& controls) {
    EffectValues effect = controls.Defaults();
    // Remembered during the loop and checked after it, so --invert may stand before --key. A key
    // that is on by default satisfies those checks as well.
    bool keyGiven = false, invertGiven = false, keyThresholdGiven = false;
    // The arguments are in command-line order, so when an option is repeated the last value wins.
    for (const auto& [name, text] : options.effectArgs) {
        if (name == kKeyOption) {
            ParseKeyColor(text, effect);
            effect.keyEnable = true;
            keyGiven = true;
        } else if (name == kInvertOption) {
            effect.keyInvert = true;
            invertGiven = true;
        }
        for (const SliderOption& option : kSliderOptions) {
            if (name != option.name) continue;
            const ParamDefinition& slider = controls.Get(option.id, PF_Param_SLIDER);
            effect.*option.field = ParseInt(option.name, text, slider.validMin, slider.validMax);
            keyThresholdGiven = keyThresholdGiven || option.id == kIdColorkeyThreshold;
        }
    }
    // Without the key these would silently do nothing; say so instead.
    if (invertGiven && !effect.keyEnable)
        throw UsageError("lunsen: --invert inverts the colour key; give the key with --key");
    if (keyThresholdGiven && !effect.keyEnable)
        throw UsageError("lunsen: --key-threshold applies to the colour key; give the key with --key");
    options.effect = effect;
    // A key that no --key turned on is named with its origin, so that a
    // message about it does not send the reader looking for a --key.
    const StoredDefaults& stored = controls.stored();
    // With --key given, or the key off, keyName stays as it was.
    if (!keyGiven && effect.keyEnable)
        options.keyName = stored.changesDefaults() ? "the colour key (on in the stored defaults in " + stored.iniPath +
                                                         "; --factory-defaults renders without them)"
                                                   : "the colour key (on in the plug-in's defaults)";
}

RenderOptions ParseRenderOptions(const std::vector<std::string>& args) {
    RenderOptions options;
    std::vector<std::string> operands;
    bool straight = false, premultiplied = false;

    using Setter = std::function<void(std::string_view)>;
    // The effect's values wait for the plug-in's ranges.
    const auto effectOption = [&](const char* name) {
        // The setter keeps the name pointer itself, not a copy of the text, so the name must
        // outlive the map; options is held by reference.
        return std::pair<const std::string, Setter>(
            name, [&options, name](std::string_view v) { options.effectArgs.emplace_back(name, v); });
    };
    // std::less<> lets find take the string_view cut from an argument without building a string.
    std::map<std::string, Setter, std::less<>> valued = {
        effectOption(kKeyOption),
        {"--depth",
         [&](std::string_view v) {
             // Compares the text itself, so "08" is refused as well as 24, which the 8..32 range
             // below would let through.
             if (v != "8" && v != "16" && v != "32")
                 throw UsageError("lunsen: --depth must be 8, 16 or 32 (got " + Quoted(v) + ")");
             options.depth = effect::DepthOfBits(ParseInt("--depth", v, 8, 32));
         }},
        {"--frames", [&](std::string_view v) { options.frames = ParseFrameRange(v); }},
        {"--jobs", [&](std::string_view v) { options.jobs = ParseInt("--jobs", v, 1, kMaxJobs); }},
        {"--compare",
         [&](std::string_view v) {
             if (v.empty()) throw UsageError("lunsen: --compare needs a file name");
             options.compare = v;
         }},
        {"--plugin",
         [&](std::string_view v) {
             if (v.empty()) throw UsageError("lunsen: --plugin needs a path");
             options.plugin = v;
         }},
    };
    for (const SliderOption& option : kSliderOptions) valued.insert(effectOption(option.name));
    const std::map<std::string, std::function<void()>, std::less<>> flags = {
        {kInvertOption, [&] { options.effectArgs.emplace_back(kInvertOption, ""); }},
        {"--straight", [&] { straight = true; }},
        {"--premultiplied", [&] { premultiplied = true; }},
        {"--factory-defaults", [&] { options.factoryDefaults = true; }},
        {"--quiet", [&] { options.quiet = true; }},
        {"-q", [&] { options.quiet = true; }},
        {"--help", [&] { options.help = true; }},
        {"-h", [&] { options.help = true; }},
    };

    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" and an empty argument count as operands, as does everything after "--".
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Splits at the first '=' only: "--compare=a=b.png" gives the value "a=b.png". Without
        // one, substr takes the whole argument as the name.
        const size_t equals = arg.find('=');
        const std::string_view name = std::string_view(arg).substr(0, equals);
        if (const auto it = valued.find(name); it != valued.end()) {
            if (equals != std::string::npos) {
                it->second(std::string_view(arg).substr(equals + 1));
            } else {
                if (i + 1 >= args.size()) throw UsageError("lunsen: " + arg + " needs a value");
                // The next argument is the value even when it starts with '-', so "--jobs -1"
                // reaches ParseInt and gets its range message.
                it->second(args[++i]);
            }
            continue;
        }
        if (const auto it = flags.find(name); it != flags.end()) {
            if (equals != std::string::npos) throw UsageError("lunsen: " + std::string(name) + " takes no value");
            it->second();
            continue;
        }
        throw UsageError("lunsen: unknown option " + Quoted(arg) + " (see 'lunsen render --help')");
    }
    // Help needs no operands, so input, output and alpha are not filled in here. A bad option
    // anywhere on the line has already thrown.
    if (options.help) return options;

    if (operands.size() != 2)
        throw UsageError(operands.size() < 2
                             ? "lunsen: render needs IN and OUT (see 'lunsen render --help')"
                             : "lunsen: render takes one IN and one OUT; unexpected " + Quoted(operands[2]));
    options.input = operands[0];
    options.output = operands[1];
    // Tested after the loop, so the order of the two flags does not matter; with neither,
    // options.alpha keeps its initial value.
    if (straight && premultiplied) throw UsageError("lunsen: --straight and --premultiplied exclude each other");
    if (straight) options.alpha = AlphaTreatment::kStraight;
    if (premultiplied) options.alpha = AlphaTreatment::kPremultiplied;
    return options;
}

}  // namespace lunsen::cli
