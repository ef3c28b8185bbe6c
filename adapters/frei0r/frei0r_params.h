// frei0r's parameters and the effect's controls (effect/controls.h: names,
// ranges, defaults, texts). frei0r hosts hand every parameter as doubles
// 0..1 (a colour as three floats 0..1); each maps linearly onto its
// control's whole range, rounded to the nearest unit:
//   effect value = min + round(v * (max - min))   v = (value - min) / (max - min)
// a checkbox is on when v >= 0.5 (invert counts only with the key on). So
// every value a control accepts is reached, and a new instance holds the
// effect's defaults.
#pragma once
// frei0r.h declares the C entry points without saying so to C++.
extern "C" {
#include <frei0r.h>
}

#include <array>
#include <cstdint>
#include <string>

#include "adapters/effect_controls.h"
#include "engine/render_frame.h"

namespace lunsen::adapters::frei0r {

enum ParamIndex : int {
    kThresholdParam,
    kSoftnessParam,
    kBiasParam,
    kKeyParam,
    kKeyColorParam,
    kKeyThresholdParam,
    kInvertParam,
    kParamCount
};

// The parameters are the controls of the effect's description that have a
// frei0r name, in its order.
inline constexpr std::array<const effect::Control*, kParamCount> kParamControls = [] {
    std::array<const effect::Control*, kParamCount> out{};
    size_t n = 0;
    for (const effect::Control& c : effect::kControls)
        if (c.frei0rName) out.at(n++) = &c;
    if (n != out.size()) throw "the description has another number of frei0r parameters";
    return out;
}();
static_assert(kParamControls[kThresholdParam]->id == effect::kThresholdId &&
              kParamControls[kSoftnessParam]->id == effect::kSoftnessId &&
              kParamControls[kBiasParam]->id == effect::kBiasId &&
              kParamControls[kKeyParam]->id == effect::kKeyEnableId &&
              kParamControls[kKeyColorParam]->id == effect::kKeyColorId &&
              kParamControls[kKeyThresholdParam]->id == effect::kKeyThresholdId &&
              kParamControls[kInvertParam]->id == effect::kKeyInvertId);

// A parameter as f0r_get_param_info describes it: its name, frei0r type
// and explanation (the description's text, then the mapping, range and
// default: "How far blends reach along a step: 100 * v (0..100, default
// 70; 0 copies)").
struct ParamInfo {
    const char* name;
    int type;
    std::string explanation;
};
const ParamInfo& InfoOf(ParamIndex index);

// The parameters as the host set them, in frei0r's units: one for each of
// the effect's values (effect::ControlValues), in the description's order
// (effect::kValueList), the key colour as its three channels. They are kept
// as given, so the host reads back what it set and a value outside 0..1 is
// refused, with its reason, when a frame comes.
struct Frei0rValues {
    std::array<double, effect::kValueCount> units;

    double& at(effect::ValueField field) { return units[SlotOf(field)]; }
    double at(effect::ValueField field) const { return units[SlotOf(field)]; }

    // The slot of a ControlValues field.
    static constexpr size_t SlotOf(effect::ValueField field) {
        for (size_t i = 0; i < effect::kValueList.size(); ++i)
            if (effect::kValueList[i].field == field) return i;
        throw "not a field of the effect's values";  // not a constant expression: fails the build
    }
};

// Every value of the effect is a frei0r parameter's.
static_assert([] {
    size_t n = 0;
    for (const effect::Control* c : kParamControls) n += c->valueCount();
    return n == effect::kValueCount;
}());

// Each parameter's first value slot; a parameter has as many slots as its
// control has values (three for the colour).
inline constexpr std::array<size_t, kParamCount> kFirstSlots = [] {
    std::array<size_t, kParamCount> out{};
    for (size_t i = 0; i < out.size(); ++i) out[i] = Frei0rValues::SlotOf(kParamControls[i]->values[0]);
    return out;
}();

// A control's value in frei0r's units.
constexpr double ToFrei0r(int32_t value, const ControlRange& range) {
    return static_cast<double>(value - range.min) / static_cast<double>(range.max - range.min);
}

// The effect's defaults in frei0r's units.
Frei0rValues DefaultValues();

// The settings the values stand for. Empty when all are in 0..1; else why
// not: the first parameter out of range (or not a number), by its frei0r
// name, with the 0..1 value to use when it holds one of the control's own
// values ("softness must be 0..1 (for 70 use 0.7)").
std::string ToSettings(const Frei0rValues& values, EffectSettings& settings);

}  // namespace lunsen::adapters::frei0r
