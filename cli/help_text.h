// The texts of `lunsen --help` and `lunsen render --help`.
#pragma once
#include <string>

#include "cli/render_options.h"

namespace lunsen::cli {

extern const char kMainHelp[];
// `lunsen render --help`, with the ranges and defaults the plug-in registers.
std::string RenderHelp(const EffectControls& controls);

}  // namespace lunsen::cli
