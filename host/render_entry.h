// The three render commands: classic render, smart pre-render, smart render.
#pragma once
#include "sdk/pf_in_out.h"

namespace lunsen {
PF_Err ClassicRender(PF_InData* in_data, PF_ParamDef* params[], PF_LayerDef* output);
PF_Err SmartPreRender(PF_InData* in_data, void* extra);
PF_Err SmartRender(PF_InData* in_data, PF_OutData* out_data, void* extra);
}  // namespace lunsen
