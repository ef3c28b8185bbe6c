// frei0r's parameters and the effect's controls. frei0r hosts hand every
// parameter as doubles 0..1 (a colour as three floats 0..1); each maps
// linearly onto its control's whole range, rounded to the nearest unit:
//   effect value = min + round(v * (max - min))   v = (value - min) / (max - min)
//   threshold      1..255   1 + round(v * 254)    default 10  <- v = 9/254
//   softness       0..100   round(v * 100)        default 70  <- v = 0.7
//   bias           0..100   round(v * 100)        default 0
//   key            on when v >= 0.5               default off
//   key colour     0..255   round(c * 255) each   default white (1, 1, 1)
//   key threshold  0..255   round(v * 255)        default 0
//   invert         on when v >= 0.5 (with the key on) default off
// So every value a control accepts is reached, and a new instance holds the
// effect's defaults.
#pragma once
// frei0r.h declares the C entry points without saying so to C++.
extern "C" {
#include <frei0r.h>
}

#include <cstdint>
#include <string>

#include "adapters/effect_controls.h"
#include "engine/render_frame.h"

namespace lunsen::adapters::frei0r {

enum ParamIndex : int { kThresholdParam, kSoftnessParam, kBiasParam, kKeyParam, kKeyColorParam,
                        kKeyThresholdParam, kInvertParam, kParamCount };

// The parameters as the host set them, in frei0r's units.
struct Frei0rValues {
    double threshold;
    double softness;
    double bias;
    double key;
    f0r_param_color_t keyColor;
    double keyThreshold;
    double invert;
};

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
