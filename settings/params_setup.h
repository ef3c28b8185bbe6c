// PF_Cmd_PARAMS_SETUP and the key controls' user-interface updates.
#pragma once
#include "sdk/pf_in_out.h"

namespace lunsen {
PF_Err ParamsSetup(PF_InData* in_data, PF_OutData* out_data);
// PF_Cmd_USER_CHANGED_PARAM and PF_Cmd_UPDATE_PARAMS_UI.
PF_Err UpdateColorKeyUI(PF_InData* in_data, PF_ParamDef* params[]);
}  // namespace lunsen
