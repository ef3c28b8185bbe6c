#include "host/dispatch_kernel.h"

#include "host/render_kernels.h"

namespace lunsen {

PF_Err DispatchKernel(const RenderJob& job) {
    const KeyMode mode = job.values.ColorkeyEnable == 0 ? KeyMode::None
                         : job.values.ColorkeyInvert == 0 ? KeyMode::Key
                                                          : KeyMode::Inverted;
    switch (job.pixelFormat) {
    case PF_PixelFormat_ARGB128: return RenderFrameFloat(job, mode);
    case PF_PixelFormat_ARGB64: return RenderFrame16(job, mode);
    case PF_PixelFormat_ARGB32: return RenderFrame8(job, mode);
    }
    return PF_Err_UNRECOGNIZED_PARAM_TYPE;
}

}  // namespace lunsen
