#include "cli/effect_instance.h"

#include <cstring>
#include <filesystem>

#include "cli/cli_errors.h"

namespace lunsen::cli {

std::string DescribePluginError(PF_Err err, const char* message) {
    std::string text = "error " + std::to_string(err);
    switch (err) {
    case PF_Err_OUT_OF_MEMORY: text += " (out of memory)"; break;
    case PF_Err_INTERNAL_STRUCT_DAMAGED: text += " (internal structure damaged)"; break;
    case PF_Err_INVALID_INDEX: text += " (invalid index)"; break;
    case PF_Err_UNRECOGNIZED_PARAM_TYPE: text += " (unsupported pixel format)"; break;
    case PF_Err_INVALID_CALLBACK: text += " (invalid callback)"; break;
    // The plug-in gives 516 for a host suite it could not get, and its kernels
    // for a frame they cannot use (an output world that does not fit).
    case PF_Err_BAD_CALLBACK_PARAM:
        text += " (bad callback parameter: a host suite missing, or a frame the effect cannot use)";
        break;
    default: break;
    }
    // The plug-in's own message, when it left a printable one.
    if (message && message[0]) {
        const size_t length = strnlen(message, PF_MAX_EFFECT_MSG_LEN + 1);
        bool printable = true;
        for (size_t i = 0; i < length; ++i) printable = printable && message[i] >= 0x20 && message[i] < 0x7f;
        if (printable) text += ": " + std::string(message, length);
    }
    return text;
}

namespace {

ParamDefinition DefinitionOf(const PF_ParamDef& def) {
    ParamDefinition d{def.uu.id, def.param_type, 0, 0, 0, {0, 0, 0}};
    switch (def.param_type) {
    case PF_Param_SLIDER:
        d.validMin = def.u.sd.valid_min;
        d.validMax = def.u.sd.valid_max;
        d.dephault = def.u.sd.dephault;
        break;
    case PF_Param_CHECKBOX: d.dephault = def.u.bd.dephault; break;
    case PF_Param_COLOR: d.colour = {def.u.cd.dephault.red, def.u.cd.dephault.green, def.u.cd.dephault.blue}; break;
    default: break;
    }
    return d;
}

// The path the host reports as the plug-in file's: the INI file beside it
// holds the stored defaults; without a path the plug-in reads none.
std::string PathForPlugin(const hostrt::PluginLibrary& library, bool factoryDefaults) {
    return factoryDefaults ? std::string() : library.path();
}

// A setup command's failure, as the renderer reports it.
void CheckSetup(hostrt::Host& host, PF_Err err, const char* what) {
    if (err != PF_Err_NONE)
        throw InputError(std::string("lunsen: the plug-in failed at ") + what + ": " +
                         DescribePluginError(err, host.outData().return_msg));
}

}  // namespace

namespace {

// The parameters the plug-in registers at parameter setup with `plugin_path`
// as its file (none: it reads no INI file).
std::vector<ParamDefinition> RegisteredParameters(const hostrt::PluginLibrary& library,
                                                  const std::string& plugin_path) {
    hostrt::Host host(library.entry());
    host.setPluginPath(plugin_path);
    CheckSetup(host, host.globalSetup(), "global setup");
    CheckSetup(host, host.paramsSetup(), "parameter setup");
    std::vector<ParamDefinition> definitions;
    for (size_t i = 1; i < host.params().size(); ++i) definitions.push_back(DefinitionOf(host.params()[i]));
    return definitions;
}

// Each default that differs from the factory's, as the option that sets it.
std::vector<std::string> ChangedDefaults(const EffectValues& used, const EffectValues& factory) {
    std::vector<std::string> changes;
    for (const SliderOption& option : kSliderOptions)
        if (used.*option.field != factory.*option.field)
            changes.push_back(std::string(option.name) + " " + std::to_string(used.*option.field));
    const bool colour =
        used.keyRed != factory.keyRed || used.keyGreen != factory.keyGreen || used.keyBlue != factory.keyBlue;
    if (colour || used.keyEnable != factory.keyEnable)
        changes.push_back("--key " + std::to_string(used.keyRed) + "," + std::to_string(used.keyGreen) + "," +
                          std::to_string(used.keyBlue) + (used.keyEnable ? " (on)" : " (off)"));
    if (used.keyInvert != factory.keyInvert) changes.push_back(used.keyInvert ? "--invert" : "--invert (off)");
    return changes;
}

// The parameters' ids and types are those the options set.
void CheckParameters(const hostrt::PluginLibrary& library, const EffectControls& controls) {
    try {
        (void)controls.Defaults();
    } catch (const std::exception& e) {
        throw InputError("lunsen: " + library.path() + ": the plug-in's parameters are not lunsen's (" +
                         OneLine(e.what()) + ")");
    }
}

}  // namespace

EffectControls LearnEffectControls(const hostrt::PluginLibrary& library, bool factoryDefaults) {
    const EffectControls factory(RegisteredParameters(library, std::string()));
    CheckParameters(library, factory);
    if (factoryDefaults) return factory;
    StoredDefaults stored;
    std::vector<ParamDefinition> definitions = RegisteredParameters(library, library.path());
    {
        const EffectControls used(definitions);
        CheckParameters(library, used);
        stored.changes = ChangedDefaults(used.Defaults(), factory.Defaults());
    }
    // The plug-in keeps its stored defaults beside its file, named as it is
    // with the extension "ini" (lunsen.ini).
    const std::string iniPath = std::filesystem::path(library.path()).replace_extension("ini").string();
    stored.ignored = IgnoredStoredValues(iniPath, definitions);
    if (stored.changesDefaults() || !stored.ignored.empty()) stored.iniPath = iniPath;
    return EffectControls(std::move(definitions), std::move(stored));
}

EffectInstance::EffectInstance(const hostrt::PluginLibrary& library, const EffectValues& values, bool factoryDefaults)
    : host_(library.entry()) {
    host_.setPluginPath(PathForPlugin(library, factoryDefaults));
    Check(host_.globalSetup(), "global setup");
    version_ = host_.outData().my_version;
    Check(host_.paramsSetup(), "parameter setup");
    try {
        host_.setSlider(kIdColorThreshold, values.threshold);
        host_.setSlider(kIdSoftness, values.softness);
        host_.setSlider(kIdBias, values.bias);
        host_.setCheckbox(kIdColorkeyEnable, values.keyEnable);
        host_.setColor(kIdKeyColor, static_cast<uint8_t>(values.keyRed), static_cast<uint8_t>(values.keyGreen),
                       static_cast<uint8_t>(values.keyBlue));
        host_.setSlider(kIdColorkeyThreshold, values.keyThreshold);
        host_.setCheckbox(kIdColorkeyInvert, values.keyInvert);
    } catch (const std::exception& e) {
        throw InputError("lunsen: " + library.path() + ": the plug-in's parameters are not lunsen's (" +
                         OneLine(e.what()) + ")");
    }
    Check(host_.sequenceSetup(), "sequence setup");
    sequenceUp_ = true;
}

EffectInstance::~EffectInstance() {
    if (sequenceUp_) host_.sequenceSetdown();
}

void EffectInstance::Check(PF_Err err, const char* what) { CheckSetup(host_, err, what); }

void EffectInstance::Render(hostrt::World& input, hostrt::World& output, const std::string& frameName) {
    const PF_Err err = host_.smartRender(input, output);
    if (err != PF_Err_NONE)
        throw InputError("lunsen: " + frameName +
                         ": the plug-in failed to render it: " + DescribePluginError(err, host_.outData().return_msg));
}

}  // namespace lunsen::cli
