// One instance of the effect, driven through the plug-in's entry point the
// way an effect host drives it: global setup, parameter setup, the values of
// this run set on the host's parameters (by their stable IDs), sequence
// setup; then a smart pre-render and smart render per frame; sequence
// setdown when the instance goes. Each instance has its own host (hostrt),
// so instances on different threads share nothing but the loaded library.
#pragma once
#include <memory>
#include <string>

#include "cli/render_options.h"
#include "hostrt/hostrt.h"

namespace lunsen::cli {

// "error 516 (bad callback parameter): Couldn't load suite." and the like.
std::string DescribePluginError(PF_Err err, const char* message);

// The parameters the plug-in registers at parameter setup, as a host learns
// them: ids, types, ranges and defaults, with what the plug-in took from its
// INI file for the defaults. With `factoryDefaults` the host gives the
// plug-in no file path, so it reads no INI file: the defaults are the
// factory's. Throws InputError when a setup command fails or the parameters
// are not the ones the options set.
EffectControls LearnEffectControls(const hostrt::PluginLibrary& library, bool factoryDefaults = false);

class EffectInstance {
public:
    // Throws InputError when a setup command fails. `factoryDefaults` as for
    // LearnEffectControls.
    EffectInstance(const hostrt::PluginLibrary& library, const EffectValues& values, bool factoryDefaults = false);
    ~EffectInstance();
    EffectInstance(const EffectInstance&) = delete;
    EffectInstance& operator=(const EffectInstance&) = delete;

    // The version word the plug-in gave at global setup.
    A_u_long pluginVersion() const { return version_; }
    // Renders input into output (same size and depth). Throws InputError,
    // naming `frameName`, when the plug-in reports an error.
    void Render(hostrt::World& input, hostrt::World& output, const std::string& frameName);

private:
    void Check(PF_Err err, const char* what);

    hostrt::Host host_;
    A_u_long version_ = 0;
    bool sequenceUp_ = false;
};

}  // namespace lunsen::cli
