// PF_Cmd_PARAMS_SETUP: the parameters as the host receives them, with the
// stored defaults; and the greying-out of the key controls while the key is off.
#include "settings/params_setup.h"

#include "hostbase/host_version.h"
#include "hostbase/suite_cache.h"
#include "sdk/pf_suites.h"
#include "settings/param_index.h"
#include "settings/param_table.h"
#include "settings/stored_defaults.h"
#include "settings/strings.h"

namespace lunsen {
namespace {

A_u_char LowByte(int32_t v) { return static_cast<A_u_char>(v & 0xff); }

// Fills the fields of `def` that `row` names. The record is shared by all
// parameters, so whatever a row does not set keeps what the previous row left
// there (the group end, for one, carries the previous name).
void DescribeParam(PF_ParamDef& def, const ParamRow& row, const ParamSnapshot& values, const PF_InData* in_data) {
    def.param_type = row.type;
    def.uu.id = row.id;
    if (row.name) in_data->utils->ansi.strcpy(def.name, GetString(*row.name));
    switch (row.type) {
    case PF_Param_SLIDER: {
        PF_SliderDef& sd = def.u.sd;
        sd.value = sd.dephault = values.*row.fields[0];
        sd.valid_min = row.validMin;
        sd.slider_min = row.sliderMin;
        sd.valid_max = row.validMax;
        sd.slider_max = row.sliderMax;
        sd.value_str[0] = 0;
        sd.value_desc[0] = 0;
        break;
    }
    case PF_Param_CHECKBOX: {
        PF_CheckBoxDef& bd = def.u.bd;
        bd.value = values.*row.fields[0];
        bd.dephault = LowByte(bd.value);
        bd.u.nameptr = GetString(*row.sideText);  // the table's text lives as long as the library
        break;
    }
    case PF_Param_COLOR: {
        const PF_Pixel colour{255, LowByte(values.*row.fields[0]), LowByte(values.*row.fields[1]),
                              LowByte(values.*row.fields[2])};
        def.u.cd.value = def.u.cd.dephault = colour;
        break;
    }
    default: break;  // group start and end: type, name and id only
    }
    def.flags = row.flags;
}

void UpdateParamUI(const PF_ParamUtilsSuite3* utils, const PF_InData* in_data, PF_ParamIndex position,
                   const PF_ParamDef& def) {
    utils->PF_UpdateParamUI(in_data->effect_ref, position, &def);  // result not consulted
}

}  // namespace

PF_Err ParamsSetup(PF_InData* in_data, PF_OutData* out_data) {
    SuiteCache suites(in_data);
    ParamSnapshot values = FactoryDefaults;
    ReadStoredDefaults(values, in_data);
    const bool grouped = values.ColorkeyGroup != 0;

    PF_ParamDef def{};
    for (const ParamRow& row : kParamTable) {
        if (row.groupOnly && !grouped) continue;
        DescribeParam(def, row, values, in_data);
        if (PF_Err err = in_data->inter.add_param(in_data->effect_ref, -1, &def)) return err;
    }
    out_data->num_params = grouped ? kGroupedParamCount : kUngroupedParamCount;
    return PF_Err_NONE;
}

PF_Err UpdateColorKeyUI(PF_InData* in_data, PF_ParamDef* params[]) {
    SuiteCache suites(in_data);
    const A_long version = HostLevel(in_data) >= 60 ? kPFParamUtilsSuiteVersion3 : kPFParamUtilsSuiteVersion1;
    ScopedSuite suite(in_data->pica_basicP, kPFParamUtilsSuite, version);
    const auto* utils = suite.get<PF_ParamUtilsSuite3>();
    if (!params) return PF_Err_NONE;
    const ParamIndexTable& index = ComputeParamIndex(params);

    const PF_ParamDef& enable = *params[index.ColorkeyEnable];
    // Without the group, a separator line sets the key controls apart.
    if (index.GroupStart < 0 && !(enable.ui_flags & PF_PUI_ECW_SEPARATOR)) {
        PF_ParamDef copy = enable;
        copy.ui_flags = PF_PUI_ECW_SEPARATOR;
        UpdateParamUI(utils, in_data, index.ColorkeyEnable, copy);
    }
    const bool key_on = enable.u.bd.value != 0;
    for (PF_ParamIndex position : {index.KeyColor, index.ColorkeyThreshold, index.ColorkeyInvert}) {
        PF_ParamDef copy = *params[position];
        if (key_on)
            copy.ui_flags &= ~PF_PUI_DISABLED;
        else
            copy.ui_flags |= PF_PUI_DISABLED;
        UpdateParamUI(utils, in_data, position, copy);
    }
    return PF_Err_NONE;
}

}  // namespace lunsen
