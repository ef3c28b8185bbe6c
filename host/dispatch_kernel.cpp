#include "host/dispatch_kernel.h"

#include <optional>

#include "engine/render_frame.h"
#include "host/engine_services.h"
#include "hostbase/suite_cache.h"

namespace lunsen {
namespace {

// The engine's depth of the host's pixel format, none for any other format.
std::optional<PixelDepth> DepthOf(PF_PixelFormat format) {
    switch (format) {
    case PF_PixelFormat_ARGB32: return PixelDepth::Bits8;
    case PF_PixelFormat_ARGB64: return PixelDepth::Bits16;
    case PF_PixelFormat_ARGB128: return PixelDepth::Float32;
    }
    return std::nullopt;
}

KeyMode KeyModeOf(const ParamSnapshot& v) {
    if (v.ColorkeyEnable == 0) return KeyMode::None;
    return v.ColorkeyInvert == 0 ? KeyMode::Key : KeyMode::Inverted;
}

}  // namespace

PF_Err DispatchKernel(const RenderJob& job) {
    const std::optional<PixelDepth> depth = DepthOf(job.pixelFormat);
    if (!depth) return PF_Err_UNRECOGNIZED_PARAM_TYPE;
    if (!job.inData) return PF_Err_BAD_CALLBACK_PARAM;
    // The render's own suites, released when it returns (the scratch world
    // is disposed of before).
    SuiteCache suites(job.inData);  // throws 516 without a basic suite
    if (!job.input || !job.output) return PF_Err_BAD_CALLBACK_PARAM;

    const ParamSnapshot& v = job.values;
    const EffectSettings settings{v.ColorThreshold, v.Softness,          v.Bias,      v.KeycolorR, v.KeycolorG,
                                  v.KeycolorB,      v.ColorkeyThreshold, KeyModeOf(v)};
    SuiteFrameServices host(suites, job.inData->effect_ref, job.input, job.output);
    return RenderFrame(ViewOf(*job.input, *depth), ViewOf(*job.output, *depth), settings, host);
}

}  // namespace lunsen
