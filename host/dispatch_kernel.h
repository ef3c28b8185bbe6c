// Hands a frame to one of the nine kernels by pixel format and key mode.
#pragma once
#include "host/render_job.h"

namespace lunsen {
PF_Err DispatchKernel(const RenderJob& job);
}
