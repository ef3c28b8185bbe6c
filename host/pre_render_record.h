// What smart pre-render hands to smart render through the host: the nine
// parameter values of the frame, in a host handle.
#pragma once
#include <cstddef>
#include <cstdint>

#include "settings/param_snapshot.h"
#include "sdk/pf_in_out.h"
#include "sdk/pf_smart_render.h"

namespace lunsen {

// The first nine ParamSnapshot fields, in order.
struct PreRenderRecord {
    int32_t ColorThreshold;
    int32_t Softness;
    int32_t Bias;
    int32_t ColorkeyEnable;
    int32_t KeycolorR;
    int32_t KeycolorG;
    int32_t KeycolorB;
    int32_t ColorkeyThreshold;
    int32_t ColorkeyInvert;
};
static_assert(sizeof(PreRenderRecord) == 36, "the pre-render record is nine int32 values");

// The handle's block: the record at offset 0, then the host's basic suite.
// The host deletes pre-render data through a function that receives only the
// handle, so the handle itself carries the way back to "PF Handle Suite".
struct PreRenderBlock {
    PreRenderRecord record;
    SPBasicSuite* basic;
};
static_assert(offsetof(PreRenderBlock, record) == 0);

inline PreRenderRecord RecordOf(const ParamSnapshot& s) {
    return {s.ColorThreshold, s.Softness,          s.Bias,
            s.ColorkeyEnable, s.KeycolorR,         s.KeycolorG,
            s.KeycolorB,      s.ColorkeyThreshold, s.ColorkeyInvert};
}

inline void CopyRecordInto(const PreRenderRecord& r, ParamSnapshot& s) {
    s.ColorThreshold = r.ColorThreshold;
    s.Softness = r.Softness;
    s.Bias = r.Bias;
    s.ColorkeyEnable = r.ColorkeyEnable;
    s.KeycolorR = r.KeycolorR;
    s.KeycolorG = r.KeycolorG;
    s.KeycolorB = r.KeycolorB;
    s.ColorkeyThreshold = r.ColorkeyThreshold;
    s.ColorkeyInvert = r.ColorkeyInvert;
}

// Registered with the host as the pre-render data's deletion function:
// disposes of the handle through "PF Handle Suite", reached from the basic
// suite the block carries.
void DeletePreRenderData(void* pre_render_data);

}  // namespace lunsen
