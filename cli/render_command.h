// `lunsen render`: from the parsed options to the list of frames, the checks
// made before anything is rendered, and the run itself.
#pragma once
#include <set>
#include <string>
#include <vector>

#include "cli/frame_render.h"
#include "cli/render_options.h"
#include "cli/signal_guard.h"
#include "cli/temp_files.h"

namespace lunsen::cli {

// Most frames one run takes, so that a mistyped --frames cannot exhaust memory.
inline constexpr long long kMaxFrames = 1'000'000;

// The frames of the run, with IN, OUT and --compare patterns expanded.
// Without --frames, an IN that names an existing file is that one picture,
// whatever its name holds, and OUT and --compare are then plain file names
// too. Throws UsageError or InputError.
std::vector<FrameTask> PlanFrames(const RenderOptions& options);

// Refuses what cannot work before any frame is read: an output (or compare
// picture) that is the same file as any input of the run or as another
// output, output formats nobody can write, missing or read-only output
// folders. Returns the output folders. Throws UsageError or InputError.
std::set<std::string> CheckPlan(const std::vector<FrameTask>& tasks, const RenderOptions& options);

// The whole command with the loaded plug-in; returns the exit status (128 +
// the signal number when the guard caught one). Throws UsageError or
// InputError for a run that cannot start.
int RunRender(const RenderOptions& options, const hostrt::PluginLibrary& library, TempFiles& temps,
              const SignalGuard& guard);

}  // namespace lunsen::cli
