// The one step from a render job to the engine: the job's pixel format
// becomes the engine's pixel depth, its key checkboxes the key mode, and the
// command's suites the engine's host; the engine's entry then runs the
// kernel of that depth and mode.
#pragma once
#include "host/render_job.h"

namespace lunsen {

// PF_Err_UNRECOGNIZED_PARAM_TYPE for a pixel format the engine has no depth
// for, before any host call; 516 without in-data, a basic suite (thrown as
// HostError) or both worlds; otherwise the engine's result.
PF_Err DispatchKernel(const RenderJob& job);

}  // namespace lunsen
