// The ten values that carry the effect's settings through the system: the
// parameters' values in the order of the parameter table, then the grouping
// setting. Their factory values are FactoryDefaults (settings/param_table.h).
#pragma once
#include <cstdint>

namespace lunsen {

struct ParamSnapshot {
    int32_t ColorThreshold;
    int32_t Softness;
    int32_t Bias;
    int32_t ColorkeyEnable;
    int32_t KeycolorR;
    int32_t KeycolorG;
    int32_t KeycolorB;
    int32_t ColorkeyThreshold;
    int32_t ColorkeyInvert;
    int32_t ColorkeyGroup;

    bool operator==(const ParamSnapshot&) const = default;
};

}  // namespace lunsen
