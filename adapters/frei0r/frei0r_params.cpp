#include "adapters/frei0r/frei0r_params.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace lunsen::adapters::frei0r {

namespace {

bool InUnitRange(double v) { return v >= 0.0 && v <= 1.0; }  // false for NaN

// Needs v already checked to be in 0..1, since casting NaN or a huge double to an integer is
// undefined. Adding 0.5 before floor rounds to the nearest unit: with the range 1..255, v =
// 0.153543 gives 38.99992, which rounds to 39, and the minimum makes it 40.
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
    // The decimal point stops the trimming, so zeros before it survive: "0.700000" becomes "0.7",
    // and "0.000000" becomes "0." and then "0".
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
    // Only a whole number within the control's range can be taken for the effect's own value. NaN
    // and infinity fail these comparisons, so the cast below is reached with a value that fits.
    if (v >= range->min && v <= range->max && std::floor(v) == v) {
        const int32_t value = static_cast<int32_t>(v);
        return head + " (for " + std::to_string(value) + " use " + UnitText(ToFrei0r(value, *range)) + ")";
    }
    return head + ", which maps onto " + std::to_string(range->min) + ".." + std::to_string(range->max) + " (got " +
           got + ")";
}

int TypeOf(effect::ControlKind kind) {
    switch (kind) {
    case effect::ControlKind::kCheckbox: return F0R_PARAM_BOOL;
    case effect::ControlKind::kColor: return F0R_PARAM_COLOR;
    default: return F0R_PARAM_DOUBLE;
    }
}

std::string Explanation(const effect::Control& c) {
    std::string text = c.frei0rHelp;
    const int32_t span = c.valid.max - c.valid.min;
    if (c.kind == effect::ControlKind::kSlider) {
        const std::string min = std::to_string(c.valid.min);
        // The minimum is left out of the formula when it is zero: a range of 1..255 reads "1 + 254
        // * v", one of 0..100 reads "100 * v".
        text += ": " + (c.valid.min ? min + " + " : std::string()) + std::to_string(span) + " * v (" + min + ".." +
                std::to_string(c.valid.max) + ", default " + std::to_string(c.factory[0]) + c.frei0rNote + ")";
    } else if (c.kind == effect::ControlKind::kColor) {
        const auto& f = c.factory;
        const bool white = f[0] == c.valid.max && f[1] == c.valid.max && f[2] == c.valid.max;
        text += ": " + std::to_string(span) + " * each channel (default " +
                (white ? std::string("white")
                       : std::to_string(f[0]) + "," + std::to_string(f[1]) + "," + std::to_string(f[2])) +
                c.frei0rNote + ")";
    }
    return text;
}

}  // namespace

const ParamInfo& InfoOf(ParamIndex index) {
    // Built on the first call and kept until the program ends, so the text pointers
    // f0r_get_param_info hands to the host stay valid after it returns.
    static const std::array<ParamInfo, kParamCount> infos = [] {
        std::array<ParamInfo, kParamCount> out;
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = ParamInfo{kParamControls[i]->frei0rName, TypeOf(kParamControls[i]->kind),
                               Explanation(*kParamControls[i])};
        return out;
    }();
    return infos.at(static_cast<size_t>(index));
}

Frei0rValues DefaultValues() {
    Frei0rValues v{};
    for (size_t i = 0; i < effect::kValueList.size(); ++i) {
        const effect::Control& c = *effect::kValueList[i].control;
        const int32_t value = effect::kFactoryValues.*effect::kValueList[i].field;
        const double unit = c.kind == effect::ControlKind::kCheckbox ? value : ToFrei0r(value, RangeOf(c.id));
        // A colour's channels are floats in frei0r: kept as the host reads them.
        v.units[i] = c.kind == effect::ControlKind::kColor ? static_cast<float>(unit) : unit;
    }
    return v;
}

std::string ToSettings(const Frei0rValues& v, EffectSettings& settings) {
    static constexpr const char* kChannels[] = {" red", " green", " blue"};
    effect::ControlValues values{};
    for (size_t i = 0; i < effect::kValueList.size(); ++i) {
        const effect::ControlValue& slot = effect::kValueList[i];
        const effect::Control& c = *slot.control;
        const double unit = v.units[i];
        const bool checkbox = c.kind == effect::ControlKind::kCheckbox;
        const ControlRange range = RangeOf(c.id);
        if (!InUnitRange(unit)) {
            // By the names hosts set them with.
            const std::string name =
                std::string(c.frei0rName) + (c.kind == effect::ControlKind::kColor ? kChannels[slot.index] : "");
            return Refusal(name.c_str(), unit, checkbox ? nullptr : &range);
        }
        values.*slot.field = checkbox ? unit >= 0.5 : ToControl(unit, range);
    }
    settings = ToEngine(values);
    return {};
}

}  // namespace lunsen::adapters::frei0r
