// The settings of one `lunsen render` run, and the parser that reads them
// from the command line. Effect values start at the defaults the loaded
// plug-in registers for its parameters, and every value is checked against
// the range the plug-in gives the parameter: the renderer learns them the
// way a host does, at parameter setup.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/frame_pattern.h"
#include "cli/stored_defaults.h"
#include "effect/controls.h"
#include "effect/pixels.h"
#include "sdk/pf_params.h"

namespace lunsen::cli {

// How the alpha of the files is to be read: by the file format's convention,
// or forced one way.
enum class AlphaTreatment { kByFormat, kStraight, kPremultiplied };

// The effect's values, one field a control (effect/controls.h).
using EffectValues = effect::ControlValues;

// The effect's parameter IDs, as saved in projects: the options name the
// parameters they set by these.
enum ParamId : A_long {
    kIdColorThreshold = effect::kThresholdId,
    kIdSoftness = effect::kSoftnessId,
    kIdColorkeyEnable = effect::kKeyEnableId,
    kIdKeyColor = effect::kKeyColorId,
    kIdColorkeyThreshold = effect::kKeyThresholdId,
    kIdColorkeyInvert = effect::kKeyInvertId,
    kIdBias = effect::kBiasId,
};

// The options that set a slider, each with the parameter and the value it
// sets: the description's sliders that have an option, in its order.
struct SliderOption {
    const char* name;
    ParamId id;
    int32_t EffectValues::*field;
};
inline constexpr size_t kSliderOptionCount = [] {
    size_t n = 0;
    for (const effect::Control& c : effect::kControls) n += c.kind == effect::ControlKind::kSlider && c.cliOption;
    return n;
}();
inline constexpr std::array<SliderOption, kSliderOptionCount> kSliderOptions = [] {
    std::array<SliderOption, kSliderOptionCount> out{};
    size_t n = 0;
    for (const effect::Control& c : effect::kControls)
        if (c.kind == effect::ControlKind::kSlider && c.cliOption)
            out[n++] = SliderOption{c.cliOption, static_cast<ParamId>(c.id), c.values[0]};
    return out;
}();

// The options of the colour key: --key gives the colour and turns the key
// on, --invert turns invert on.
inline constexpr const char* kKeyOption = effect::ControlById(effect::kKeyColorId).cliOption;
inline constexpr const char* kInvertOption = effect::ControlById(effect::kKeyInvertId).cliOption;

// One parameter as the plug-in defined it at parameter setup.
struct ParamDefinition {
    A_long id;
    PF_ParamType type;
    int validMin, validMax;     // sliders
    int dephault;               // sliders and checkboxes
    std::array<int, 3> colour;  // the colour's default: red, green, blue
};

// The plug-in's parameters the options set, and what its INI file did to
// their defaults.
class EffectControls {
public:
    explicit EffectControls(std::vector<ParamDefinition> definitions, StoredDefaults stored = {});
    // The parameter with this id and type; throws InputError when the
    // plug-in has none.
    const ParamDefinition& Get(ParamId id, PF_ParamType type) const;
    // The values a new instance of the effect starts with.
    EffectValues Defaults() const;
    // What the plug-in took from its INI file for these defaults (nothing
    // when it read none).
    const StoredDefaults& stored() const { return stored_; }

private:
    std::vector<ParamDefinition> definitions_;
    StoredDefaults stored_;
};

struct RenderOptions {
    std::string input;
    std::string output;
    // The effect options as given, in order: their values are checked and
    // set by ResolveEffectValues once the plug-in's parameters are known.
    std::vector<std::pair<std::string, std::string>> effectArgs;
    EffectValues effect{};
    // How the messages about the colour key name it: "--key", or the key
    // with the defaults that turned it on (the INI file beside the plug-in).
    std::string keyName = "--key";
    // --factory-defaults: the plug-in is given no file path, so it reads no
    // INI file and registers its factory defaults.
    bool factoryDefaults = false;
    std::optional<effect::PixelDepth> depth;  // --depth; none follows each input file
    AlphaTreatment alpha = AlphaTreatment::kByFormat;
    std::optional<FrameRange> frames;
    int jobs = 0;  // 0: one per core
    std::string compare;
    std::string plugin;
    bool quiet = false;
    bool help = false;
    // Not an option: the program that reads the files of formats whose
    // reader is not safe in this process (the lunsen program itself).
    std::string separateReader;
};

inline constexpr int kMaxJobs = 1024;

// Parses the arguments after "render". Throws UsageError with one line.
RenderOptions ParseRenderOptions(const std::vector<std::string>& args);

// Sets options.effect: the plug-in's defaults, then the effect options, each
// checked against the plug-in's range. Throws UsageError with one line.
void ResolveEffectValues(RenderOptions& options, const EffectControls& controls);

}  // namespace lunsen::cli
