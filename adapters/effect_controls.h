// The effect's controls as the open hosts show them: each one's range and
// default in the effect's own units (the plug-in's sliders), and the check
// an adapter runs before it hands settings to the engine.
#pragma once
#include <cstdint>
#include <string>

#include "engine/render_frame.h"

namespace lunsen::adapters {

struct ControlRange {
    int32_t min;
    int32_t max;
    int32_t defaultValue;
};

inline constexpr ControlRange kThreshold{1, 255, 10};
inline constexpr ControlRange kSoftness{0, 100, 70};
inline constexpr ControlRange kBias{0, 100, 0};
inline constexpr ControlRange kKeyChannel{0, 255, 255};  // the key colour: white
inline constexpr ControlRange kKeyThreshold{0, 255, 0};

// The settings of a new effect instance: key off, key colour white.
inline constexpr EffectSettings kDefaultSettings{kThreshold.defaultValue, kSoftness.defaultValue,
                                                 kBias.defaultValue,      kKeyChannel.defaultValue,
                                                 kKeyChannel.defaultValue, kKeyChannel.defaultValue,
                                                 kKeyThreshold.defaultValue, KeyMode::None};

// The key mode of the two checkboxes: invert only counts with the key on.
constexpr KeyMode KeyModeOf(bool key, bool invert) {
    return !key ? KeyMode::None : invert ? KeyMode::Inverted : KeyMode::Key;
}

// Empty when every value lies in its control's range, else why not, naming
// the first control that is out of range and its value.
std::string CheckSettings(const EffectSettings& settings);

}  // namespace lunsen::adapters
