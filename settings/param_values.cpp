// The effect's current parameter values, from the host's array or by
// checkout, into the parameter fields of a snapshot; which control carries
// which fields, and the order of the checkouts, is the parameter table's.
#include "settings/param_values.h"

#include <cstring>

#include "settings/param_index.h"
#include "settings/param_table.h"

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
    const uint32_t word = uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
    return {static_cast<int32_t>((word >> 8) & 0xff), static_cast<int32_t>((word >> 16) & 0xff),
            static_cast<int32_t>((word >> 24) & 0xff)};
}

// Takes the value of `row`'s control from its definition into the fields the
// row names.
void TakeValue(ParamSnapshot& values, const ParamRow& row, const PF_ParamDef& def) {
    switch (row.type) {
    case PF_Param_SLIDER: values.*row.fields[0] = def.u.sd.value; break;
    case PF_Param_CHECKBOX: values.*row.fields[0] = def.u.bd.value; break;
    case PF_Param_COLOR: {
        const KeyColour c = SplitColour(def.u.cd.value);
        values.*row.fields[0] = c.red;
        values.*row.fields[1] = c.green;
        values.*row.fields[2] = c.blue;
        break;
    }
    default: break;  // groups carry no value
    }
}

// Checks one parameter out at the current time, takes its value and checks
// it in again. False when the checkout fails.
bool ReadCheckedOut(PF_InData* in_data, const ParamIndexTable& index, const ParamRow& row, ParamSnapshot& values) {
    PF_ParamDef def{};
    if (in_data->inter.checkout_param(in_data->effect_ref, index.*row.index, in_data->current_time, in_data->time_step,
                                      in_data->time_scale, &def) != PF_Err_NONE)
        return false;
    TakeValue(values, row, def);
    if (in_data->inter.checkin_param) in_data->inter.checkin_param(in_data->effect_ref, &def);
    return true;
}

}  // namespace

void ReadParamValues(ParamSnapshot& values, PF_ParamDef* params[]) {
    if (!params) return;
    const ParamIndexTable& index = ComputeParamIndex(params);
    for (const ParamRow& row : kParamTable)
        if (row.fields[0]) TakeValue(values, row, *params[index.*row.index]);
}

// Reads stop at the first checkout that fails; the fields not reached keep
// what they held. The caller learns of no error: a frame then renders with
// those values.
void CheckoutParamValues(ParamSnapshot& values, PF_InData* in_data) {
    if (!in_data->inter.checkout_param) return;
    const ParamIndexTable* index = ComputeParamIndex(in_data);
    if (!index) return;
    for (const ParamRow* row : kCheckoutOrder)
        if (!ReadCheckedOut(in_data, *index, *row, values)) return;
}

}  // namespace lunsen
