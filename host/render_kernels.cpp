#include "host/render_kernels.h"

#include "host/engine_host.h"
#include "hostbase/suite_cache.h"

namespace lunsen {

PF_Err RenderJobFrame(const RenderJob& job, PixelDepth depth, KeyMode mode) {
    if (!job.inData) return PF_Err_BAD_CALLBACK_PARAM;
    // The kernel's own suites, released when it returns (the scratch world
    // is disposed of before).
    SuiteCache suites(job.inData);  // throws 516 without a basic suite
    if (!job.input || !job.output) return PF_Err_BAD_CALLBACK_PARAM;

    const ParamSnapshot& v = job.values;
    const EffectSettings settings{v.ColorThreshold, v.Softness,        v.Bias, v.KeycolorR,
                                  v.KeycolorG,      v.KeycolorB,       v.ColorkeyThreshold, mode};
    SuiteFrameHost host(suites, job.inData->effect_ref, job.input, job.output);
    return RenderFrame(ViewOf(*job.input, depth), ViewOf(*job.output, depth), settings, host);
}

}  // namespace lunsen
