// The OpenFX parameters of the effect, from its description
// (effect/controls.h): one parameter for each control that has an OpenFX
// name, in the controls' order, the colour key's controls inside a group.
//
// The names and defaults are kept for good: OpenFX hosts store a project's
// values by parameter name (Natron the plug-in's identifier, version and
// each value; MLT only the values changed), so a renamed parameter or a
// moved default changes every saved project.
//
// Sliders are integer parameters: the effect's values are whole numbers,
// and an integer parameter stores, animates and shows them as they are,
// where a double would let hosts hand fractions the effect would round. The
// checkboxes are booleans; the key colour is an RGB colour of doubles 0..1,
// mapped onto the effect's 0..255 channels by ChannelToUnit/UnitToChannel.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "adapters/effect_controls.h"
#include "adapters/ofx/api/ofx_image_effect.h"
#include "effect/controls.h"

namespace lunsen::adapters::ofx {

// The group holding the colour key's controls; a group stores no value, but
// hosts find its children by this name too.
inline constexpr const char* kKeyGroupName = "keyGroup";
inline constexpr const char* kKeyGroupLabel = "Colour key";

// One parameter: its control (nullptr for the group), name, OpenFX type
// and the group it sits in (nullptr: none).
struct ParamSpec {
    const effect::Control* control;
    const char* name;
    const char* type;
    const char* parent;
};

// The OpenFX type of a control.
constexpr const char* ParamTypeOf(effect::ControlKind kind) {
    switch (kind) {
    case effect::ControlKind::kSlider: return kOfxParamTypeInteger;
    case effect::ControlKind::kCheckbox: return kOfxParamTypeBoolean;
    case effect::ControlKind::kColor: return kOfxParamTypeRGB;
    case effect::ControlKind::kGroupStart: return kOfxParamTypeGroup;
    case effect::ControlKind::kGroupEnd: break;
    }
    return nullptr;
}

inline constexpr size_t kParamCount = [] {
    size_t n = 0;
    for (const effect::Control& c : effect::kControls) n += c.paramName || c.kind == effect::ControlKind::kGroupStart;
    return n;
}();

inline constexpr std::array<ParamSpec, kParamCount> kParams = [] {
    std::array<ParamSpec, kParamCount> out{};
    size_t n = 0;
    const char* parent = nullptr;
    for (const effect::Control& c : effect::kControls) {
        if (c.kind == effect::ControlKind::kGroupEnd) {
            parent = nullptr;
        } else if (c.kind == effect::ControlKind::kGroupStart) {
            out[n++] = ParamSpec{nullptr, kKeyGroupName, kOfxParamTypeGroup, nullptr};
            parent = kKeyGroupName;
        } else if (c.paramName) {
            out[n++] = ParamSpec{&c, c.paramName, ParamTypeOf(c.kind), parent};
        }
    }
    return out;
}();

// The key colour's channels: 0..255 as 0..1 and back, to the nearest
// channel value; values outside 0..1 (a host's colour picker may give them)
// count as the nearest end, and a value that is not a number as 0.
constexpr double ChannelToUnit(int32_t channel) {
    return static_cast<double>(channel) / static_cast<double>(kKeyChannel.max);
}
int32_t UnitToChannel(double unit);

// Declares the parameters in the descriptor's parameter set.
OfxStatus DefineParams(const OfxParameterSuiteV1& params, const OfxPropertySuiteV1& props, OfxParamSetHandle set);

// The parameters' values at `time` in an instance's parameter set.
OfxStatus ReadParams(const OfxParameterSuiteV1& params, OfxParamSetHandle set, OfxTime time,
                     effect::ControlValues& values);

}  // namespace lunsen::adapters::ofx
