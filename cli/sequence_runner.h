// Renders a list of frames on a number of worker threads. Each worker makes
// its own effect instance (its own simulated host and host calls) and takes
// the next frame not yet started, so frames finish in any order but each is
// rendered exactly as it would be alone. The one shared helper for threads in
// the renderer; the plug-in itself starts none. Frames start only as the
// memory this process may use allows (memory_budget.h): fewer run at once
// than `jobs` when they would not fit, with one line that says so, and a
// frame that does not fit even alone fails with a line naming its file.
#pragma once
#include <optional>
#include <vector>

#include "cli/frame_render.h"
#include "cli/memory_budget.h"
#include "cli/progress_meter.h"
#include "hostrt/hostrt.h"

namespace lunsen::cli {

struct RunResult {
    int rendered = 0;
    int failed = 0;
    bool setupFailed = false;  // the effect could not even be set up
};

RunResult RunFrames(const std::vector<FrameTask>& tasks, const RenderOptions& options,
                    const hostrt::PluginLibrary& library, int jobs, TempFiles& temps, ProgressMeter& meter);
// The same within the memory `room` (none: no limit) instead of what this
// machine and process have.
RunResult RunFrames(const std::vector<FrameTask>& tasks, const RenderOptions& options,
                    const hostrt::PluginLibrary& library, int jobs, TempFiles& temps, ProgressMeter& meter,
                    const std::optional<MemoryRoom>& room);

}  // namespace lunsen::cli
