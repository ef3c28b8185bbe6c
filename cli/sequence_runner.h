// Renders a list of frames on a number of worker threads. Each worker makes
// its own effect instance (its own simulated host and host calls) and takes
// the next frame not yet started, so frames finish in any order but each is
// rendered exactly as it would be alone. The one shared helper for threads in
// the renderer; the plug-in itself starts none.
#pragma once
#include <vector>

#include "cli/frame_render.h"
#include "cli/progress_meter.h"
#include "hostsim/hostsim.h"

namespace lunsen::cli {

struct RunResult {
    int rendered = 0;
    int failed = 0;
    bool setupFailed = false;  // the effect could not even be set up
};

RunResult RunFrames(const std::vector<FrameTask>& tasks, const RenderOptions& options,
                    const hostsim::PluginLibrary& library, int jobs, TempFiles& temps, ProgressMeter& meter);

}  // namespace lunsen::cli
