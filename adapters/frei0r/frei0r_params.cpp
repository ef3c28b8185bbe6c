#include "adapters/frei0r/frei0r_params.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace lunsen::adapters::frei0r {

namespace {

bool InUnitRange(double v) { return v >= 0.0 && v <= 1.0; }  // false for NaN

int32_t ToControl(double v, const ControlRange& range) {
    return range.min + static_cast<int32_t>(std::floor(v * (range.max - range.min) + 0.5));
}

// A value in frei0r's units with six decimals, trailing zeros dropped
// ("0.7", "0.153543", "1"): six are enough to come back to the same control
// value, and that is what hosts such as MLT keep.
std::string UnitText(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", v);
    std::string out = text;
    out.erase(out.find_last_not_of('0') + 1);
    if (out.back() == '.') out.pop_back();
    return out;
}

// Why a value outside 0..1 is refused. A host that hands the effect's own
// value (MLT's softness=70) is told the value to give instead; other values
// are told the range they map onto. range is null for a checkbox.
std::string Refusal(const char* name, double v, const ControlRange* range) {
    char got[32];
    std::snprintf(got, sizeof got, "%g", v);
    const std::string head = std::string(name) + " must be 0..1";
    if (!range) return head + ": 0 off, 1 on (got " + got + ")";
    if (v >= range->min && v <= range->max && std::floor(v) == v) {
        const int32_t value = static_cast<int32_t>(v);
        return head + " (for " + std::to_string(value) + " use " + UnitText(ToFrei0r(value, *range)) + ")";
    }
    return head + ", which maps onto " + std::to_string(range->min) + ".." + std::to_string(range->max) + " (got " +
           got + ")";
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
    // By the names hosts set them with.
    const struct {
        const char* name;
        double value;
        const ControlRange* range;
    } params[] = {
        {"threshold", v.threshold, &kThreshold},
        {"softness", v.softness, &kSoftness},
        {"bias", v.bias, &kBias},
        {"key", v.key, nullptr},
        {"key_color red", v.keyColor.r, &kKeyChannel},
        {"key_color green", v.keyColor.g, &kKeyChannel},
        {"key_color blue", v.keyColor.b, &kKeyChannel},
        {"key_threshold", v.keyThreshold, &kKeyThreshold},
        {"invert", v.invert, nullptr},
    };
    for (const auto& p : params)
        if (!InUnitRange(p.value)) return Refusal(p.name, p.value, p.range);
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
