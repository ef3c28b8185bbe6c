#include "cli/render_options.h"

#include <charconv>
#include <functional>
#include <map>
#include <string_view>

#include "cli/cli_errors.h"
#include "settings/param_snapshot.h"

namespace lunsen::cli {

namespace {

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

int ParseInt(std::string_view option, std::string_view text, int low, int high) {
    long long value = 0;
    const auto [ptr, err] = std::from_chars(text.data(), text.data() + text.size(), value);
    const std::string range = std::to_string(low) + ".." + std::to_string(high);
    if (text.empty() || err == std::errc::invalid_argument || ptr != text.data() + text.size())
        throw UsageError("lunsen: " + std::string(option) + " needs a whole number " + range + " (got " +
                         Quoted(text) + ")");
    if (err == std::errc::result_out_of_range || value < low || value > high)
        throw UsageError("lunsen: " + std::string(option) + " must be " + range + " (got " + std::string(text) +
                         ")");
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
            rgb[i] = high * 16 + low;
        }
        effect.keyR = rgb[0], effect.keyG = rgb[1], effect.keyB = rgb[2];
        return;
    }
    int rgb[3];
    std::string_view rest = text;
    for (int i = 0; i < 3; ++i) {
        const size_t comma = rest.find(',');
        if ((i < 2) == (comma == std::string_view::npos)) throw bad();
        const std::string_view part = rest.substr(0, comma);
        long long value = -1;
        const auto [ptr, err] = std::from_chars(part.data(), part.data() + part.size(), value);
        if (part.empty() || err != std::errc() || ptr != part.data() + part.size() || value < 0 || value > 255)
            throw bad();
        rgb[i] = static_cast<int>(value);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    effect.keyR = rgb[0], effect.keyG = rgb[1], effect.keyB = rgb[2];
}

}  // namespace

EffectValues FactoryEffectValues() {
    const ParamSnapshot& f = FactoryDefaults;
    return EffectValues{f.ColorThreshold, f.Softness,  f.Bias,      f.ColorkeyEnable != 0,
                        f.KeycolorR,      f.KeycolorG, f.KeycolorB, f.ColorkeyThreshold,
                        f.ColorkeyInvert != 0};
}

RenderOptions ParseRenderOptions(const std::vector<std::string>& args) {
    RenderOptions options;
    std::vector<std::string> operands;
    bool keyThresholdGiven = false;
    bool straight = false, premultiplied = false;

    using Setter = std::function<void(std::string_view)>;
    const std::map<std::string, Setter, std::less<>> valued = {
        {"--threshold", [&](std::string_view v) { options.effect.colorThreshold = ParseInt("--threshold", v, 1, 255); }},
        {"--softness", [&](std::string_view v) { options.effect.softness = ParseInt("--softness", v, 0, 100); }},
        {"--bias", [&](std::string_view v) { options.effect.bias = ParseInt("--bias", v, 0, 100); }},
        {"--key", [&](std::string_view v) {
             ParseKeyColor(v, options.effect);
             options.effect.colorkeyEnable = true;
         }},
        {"--key-threshold", [&](std::string_view v) {
             options.effect.colorkeyThreshold = ParseInt("--key-threshold", v, 0, 255);
             keyThresholdGiven = true;
         }},
        {"--depth", [&](std::string_view v) {
             if (v != "8" && v != "16" && v != "32")
                 throw UsageError("lunsen: --depth must be 8, 16 or 32 (got " + Quoted(v) + ")");
             options.depth = ParseInt("--depth", v, 8, 32);
         }},
        {"--frames", [&](std::string_view v) { options.frames = ParseFrameRange(v); }},
        {"--jobs", [&](std::string_view v) { options.jobs = ParseInt("--jobs", v, 1, kMaxJobs); }},
        {"--compare", [&](std::string_view v) {
             if (v.empty()) throw UsageError("lunsen: --compare needs a file name");
             options.compare = v;
         }},
        {"--plugin", [&](std::string_view v) {
             if (v.empty()) throw UsageError("lunsen: --plugin needs a path");
             options.plugin = v;
         }},
    };
    const std::map<std::string, std::function<void()>, std::less<>> flags = {
        {"--invert", [&] { options.effect.colorkeyInvert = true; }},
        {"--straight", [&] { straight = true; }},
        {"--premultiplied", [&] { premultiplied = true; }},
        {"--quiet", [&] { options.quiet = true; }},
        {"-q", [&] { options.quiet = true; }},
        {"--help", [&] { options.help = true; }},
        {"-h", [&] { options.help = true; }},
    };

    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const size_t equals = arg.find('=');
        const std::string_view name = std::string_view(arg).substr(0, equals);
        if (const auto it = valued.find(name); it != valued.end()) {
            if (equals != std::string::npos) {
                it->second(std::string_view(arg).substr(equals + 1));
            } else {
                if (i + 1 >= args.size()) throw UsageError("lunsen: " + arg + " needs a value");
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
    if (options.help) return options;

    if (operands.size() != 2)
        throw UsageError(operands.size() < 2 ? "lunsen: render needs IN and OUT (see 'lunsen render --help')"
                                             : "lunsen: render takes one IN and one OUT; unexpected " +
                                                   Quoted(operands[2]));
    options.input = operands[0];
    options.output = operands[1];
    if (straight && premultiplied) throw UsageError("lunsen: --straight and --premultiplied exclude each other");
    if (straight) options.alpha = AlphaTreatment::kStraight;
    if (premultiplied) options.alpha = AlphaTreatment::kPremultiplied;
    // Without the key these would silently do nothing; say so instead.
    if (options.effect.colorkeyInvert && !options.effect.colorkeyEnable)
        throw UsageError("lunsen: --invert inverts the colour key; give the key with --key");
    if (keyThresholdGiven && !options.effect.colorkeyEnable)
        throw UsageError("lunsen: --key-threshold applies to the colour key; give the key with --key");
    return options;
}

}  // namespace lunsen::cli
