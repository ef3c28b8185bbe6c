// The nine kernels as the render paths call them: a RenderJob's worlds and
// values handed to the engine, with the command's suites as its host.
#pragma once
#include "engine/render_frame.h"
#include "host/render_job.h"

namespace lunsen {

// The job's frame at `depth` with `mode`, whatever its pixelFormat and key
// fields say. 516 without in-data, a basic suite or both worlds.
PF_Err RenderJobFrame(const RenderJob& job, PixelDepth depth, KeyMode mode);

inline PF_Err RenderFrame8(const RenderJob& job, KeyMode mode) {
    return RenderJobFrame(job, PixelDepth::Bits8, mode);
}
inline PF_Err RenderFrame16(const RenderJob& job, KeyMode mode) {
    return RenderJobFrame(job, PixelDepth::Bits16, mode);
}
inline PF_Err RenderFrameFloat(const RenderJob& job, KeyMode mode) {
    return RenderJobFrame(job, PixelDepth::Float32, mode);
}

}  // namespace lunsen
