// One frame's work order, filled by a render entry point and read by a kernel.
#pragma once
#include "sdk/pf_in_out.h"
#include "settings/param_table.h"

namespace lunsen {

struct RenderJob {
    ParamSnapshot values;  // ColorkeyGroup is not used by the engine
    PF_InData* inData;
    PF_PixelFormat pixelFormat;
    PF_EffectWorld* input;
    PF_EffectWorld* output;
};

// A job holding the factory values and no worlds, as every render path starts.
inline RenderJob FactoryRenderJob(PF_InData* in_data) {
    return RenderJob{FactoryDefaults, in_data, PF_PixelFormat_INVALID, nullptr, nullptr};
}

}  // namespace lunsen
