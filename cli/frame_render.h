// One frame: read the input file, hand its pixels to the effect in a host
// world of the chosen depth, and write the result (and the --compare
// picture) through temporary files that are renamed into place only when
// every file of the frame is complete.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "cli/effect_instance.h"
#include "cli/render_options.h"
#include "cli/temp_files.h"

namespace lunsen::cli {

struct FrameTask {
    std::string input;
    std::string output;
    std::string compare;             // empty: no compare picture
    std::optional<long long> frame;  // the frame number; none for a single picture
};

// Returns notes (one line each) on what of the input the output could not
// keep. Throws InputError naming the file at fault.
std::vector<std::string> RenderFrame(const FrameTask& task, const RenderOptions& options, EffectInstance& instance,
                                     TempFiles& temps);

}  // namespace lunsen::cli
