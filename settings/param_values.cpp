// The effect's current parameter values, from the host's array or by
// checkout, into the first nine fields of a snapshot.
#include "settings/param_values.h"

#include <cstring>

#include "settings/param_index.h"

namespace lunsen {
namespace {

struct KeyColour {
    int32_t red, green, blue;
};

// The colour's value is the host's 8-bit pixel (alpha, red, green, blue in
// memory); read as one little-endian 32-bit word, red is bits 8..15, green
// 16..23, blue 24..31, and the alpha in bits 0..7 is dropped.
KeyColour SplitColour(const PF_Pixel& pixel) {
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&pixel);
    const uint32_t word = uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 |
                          uint32_t{b[3]} << 24;
    return {static_cast<int32_t>((word >> 8) & 0xff), static_cast<int32_t>((word >> 16) & 0xff),
            static_cast<int32_t>((word >> 24) & 0xff)};
}

void SetColour(ParamSnapshot& values, const PF_Pixel& pixel) {
    const KeyColour c = SplitColour(pixel);
    values.KeycolorR = c.red;
    values.KeycolorG = c.green;
    values.KeycolorB = c.blue;
}

// Checks one parameter out at the current time, lets `read` take its value,
// and checks it in again. False when the checkout fails.
template <class Read>
bool ReadCheckedOut(PF_InData* in_data, PF_ParamIndex position, Read read) {
    PF_ParamDef def{};
    if (in_data->inter.checkout_param(in_data->effect_ref, position, in_data->current_time,
                                      in_data->time_step, in_data->time_scale,
                                      &def) != PF_Err_NONE)
        return false;
    read(def);
    if (in_data->inter.checkin_param) in_data->inter.checkin_param(in_data->effect_ref, &def);
    return true;
}

}  // namespace

void ReadParamValues(ParamSnapshot& values, PF_ParamDef* params[]) {
    if (!params) return;
    const ParamIndexTable& index = ComputeParamIndex(params);
    values.ColorThreshold = params[index.ColorThreshold]->u.sd.value;
    values.Softness = params[index.Softness]->u.sd.value;
    values.Bias = params[index.Bias]->u.sd.value;
    values.ColorkeyEnable = params[index.ColorkeyEnable]->u.bd.value;
    SetColour(values, params[index.KeyColor]->u.cd.value);
    values.ColorkeyThreshold = params[index.ColorkeyThreshold]->u.sd.value;
    values.ColorkeyInvert = params[index.ColorkeyInvert]->u.bd.value;
}

// Reads stop at the first checkout that fails; the fields not reached keep
// what they held. The caller learns of no error: a frame then renders with
// those values.
void CheckoutParamValues(ParamSnapshot& values, PF_InData* in_data) {
    if (!in_data->inter.checkout_param) return;
    const ParamIndexTable* index = ComputeParamIndex(in_data);
    if (!index) return;
    using Def = const PF_ParamDef&;
    (void)(ReadCheckedOut(in_data, index->ColorThreshold,
                          [&](Def d) { values.ColorThreshold = d.u.sd.value; }) &&
        ReadCheckedOut(in_data, index->Softness, [&](Def d) { values.Softness = d.u.sd.value; }) &&
        ReadCheckedOut(in_data, index->Bias, [&](Def d) { values.Bias = d.u.sd.value; }) &&
        ReadCheckedOut(in_data, index->ColorkeyThreshold,
                       [&](Def d) { values.ColorkeyThreshold = d.u.sd.value; }) &&
        ReadCheckedOut(in_data, index->ColorkeyInvert,
                       [&](Def d) { values.ColorkeyInvert = d.u.bd.value; }) &&
        ReadCheckedOut(in_data, index->ColorkeyEnable,
                       [&](Def d) { values.ColorkeyEnable = d.u.bd.value; }) &&
        ReadCheckedOut(in_data, index->KeyColor, [&](Def d) { SetColour(values, d.u.cd.value); }));
}

}  // namespace lunsen
