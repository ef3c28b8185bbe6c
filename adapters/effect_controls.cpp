/*
 * Checks engine settings against the ranges of the effect's controls and words the first failure
 * for a message, such as "softness 101 is outside 0..100". An empty string means the settings are
 * accepted.
 */
#include "adapters/effect_controls.h"

namespace lunsen::adapters {

namespace {

std::string OutOfRange(const char* name, int32_t value, const ControlRange& range) {
    if (value >= range.min && value <= range.max) return {};
    return std::string(name) + " " + std::to_string(value) + " is outside " + std::to_string(range.min) + ".." +
           std::to_string(range.max);
}

}  // namespace

std::string CheckSettings(const EffectSettings& s) {
    // The order here decides which failure is named when several values are out of range.
    const struct {
        const char* name;
        int32_t value;
        const ControlRange& range;
    } controls[] = {
        {"threshold", s.threshold, kThreshold},
        {"softness", s.softness, kSoftness},
        {"bias", s.bias, kBias},
        {"key red", s.keyRed, kKeyChannel},
        {"key green", s.keyGreen, kKeyChannel},
        {"key blue", s.keyBlue, kKeyChannel},
        {"key threshold", s.keyThreshold, kKeyThreshold},
    };
    for (const auto& c : controls) {
        if (std::string why = OutOfRange(c.name, c.value, c.range); !why.empty()) return why;
    }
    // The enum can hold a number that names no mode, so each known mode is compared.
    if (s.keyMode != KeyMode::None && s.keyMode != KeyMode::Key && s.keyMode != KeyMode::Inverted)
        return "key mode " + std::to_string(static_cast<int32_t>(s.keyMode)) + " is none of off, on, inverted";
    return {};
}

}  // namespace lunsen::adapters
