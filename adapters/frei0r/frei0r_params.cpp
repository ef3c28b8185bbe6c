#include "adapters/frei0r/frei0r_params.h"

#include <cmath>
#include <cstdio>

namespace lunsen::adapters::frei0r {

namespace {

bool InUnitRange(double v) { return v >= 0.0 && v <= 1.0; }  // false for NaN

int32_t ToControl(double v, const ControlRange& range) {
    return range.min + static_cast<int32_t>(std::floor(v * (range.max - range.min) + 0.5));
}

}  // namespace

Frei0rValues DefaultValues() {
    const float white = static_cast<float>(ToFrei0r(kKeyChannel.defaultValue, kKeyChannel));
    return Frei0rValues{ToFrei0r(kThreshold.defaultValue, kThreshold),
                        ToFrei0r(kSoftness.defaultValue, kSoftness),
                        ToFrei0r(kBias.defaultValue, kBias),
                        0.0,
                        f0r_param_color_t{white, white, white},
                        ToFrei0r(kKeyThreshold.defaultValue, kKeyThreshold),
                        0.0};
}

std::string ToSettings(const Frei0rValues& v, EffectSettings& settings) {
    const struct {
        const char* name;
        double value;
    } params[] = {
        {"threshold", v.threshold}, {"softness", v.softness},     {"bias", v.bias},
        {"key", v.key},             {"key colour red", v.keyColor.r}, {"key colour green", v.keyColor.g},
        {"key colour blue", v.keyColor.b}, {"key threshold", v.keyThreshold}, {"invert", v.invert},
    };
    for (const auto& p : params) {
        if (!InUnitRange(p.value)) {
            char value[32];
            std::snprintf(value, sizeof value, "%g", p.value);
            return std::string(p.name) + " " + value + " is outside 0..1";
        }
    }
    settings = EffectSettings{ToControl(v.threshold, kThreshold),
                              ToControl(v.softness, kSoftness),
                              ToControl(v.bias, kBias),
                              ToControl(v.keyColor.r, kKeyChannel),
                              ToControl(v.keyColor.g, kKeyChannel),
                              ToControl(v.keyColor.b, kKeyChannel),
                              ToControl(v.keyThreshold, kKeyThreshold),
                              KeyModeOf(v.key >= 0.5, v.invert >= 0.5)};
    return {};
}

}  // namespace lunsen::adapters::frei0r
