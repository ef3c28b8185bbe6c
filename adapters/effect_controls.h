// The effect's controls as the open hosts show them: each one's range and
// default in the effect's own units (the plug-in's sliders, from the
// effect's description), the engine's settings for their values, and the
// check an adapter runs before it hands settings to the engine.
#pragma once
#include <cstdint>
#include <string>

#include "effect/controls.h"
#include "engine/render_frame.h"

namespace lunsen::adapters {

struct ControlRange {
    int32_t min;
    int32_t max;
    int32_t defaultValue;
};

// A control's range and default, from the effect's description (the
// colour's: of each channel, its default red's).
constexpr ControlRange RangeOf(int32_t id) {
    const effect::Control& c = effect::ControlById(id);
    return ControlRange{c.valid.min, c.valid.max, c.factory[0]};
}

inline constexpr ControlRange kThreshold = RangeOf(effect::kThresholdId);
inline constexpr ControlRange kSoftness = RangeOf(effect::kSoftnessId);
inline constexpr ControlRange kBias = RangeOf(effect::kBiasId);
inline constexpr ControlRange kKeyChannel = RangeOf(effect::kKeyColorId);
inline constexpr ControlRange kKeyThreshold = RangeOf(effect::kKeyThresholdId);

// The key mode of the two checkboxes: invert only counts with the key on.
constexpr KeyMode KeyModeOf(bool key, bool invert) {
    return !key ? KeyMode::None : invert ? KeyMode::Inverted : KeyMode::Key;
}

// The engine's settings for the controls' values.
constexpr EffectSettings ToEngine(const effect::ControlValues& v) {
    return EffectSettings{v.threshold, v.softness, v.bias,         v.keyRed,
                          v.keyGreen,  v.keyBlue,  v.keyThreshold, KeyModeOf(v.keyEnable != 0, v.keyInvert != 0)};
}

// The settings of a new effect instance.
inline constexpr EffectSettings kDefaultSettings = ToEngine(effect::kFactoryValues);

// Empty when every value lies in its control's range, else why not, naming
// the first control that is out of range and its value.
std::string CheckSettings(const EffectSettings& settings);

}  // namespace lunsen::adapters
