// The texts of `lunsen --help` and `lunsen render --help`.
#pragma once
#include <string>

#include "cli/render_options.h"

namespace lunsen::cli {

extern const char kMainHelp[];
// `lunsen render --help`, with the ranges and defaults the plug-in registers
// and where the defaults come from (`factoryDefaults`: --factory-defaults).
std::string RenderHelp(const EffectControls& controls, bool factoryDefaults = false);

}  // namespace lunsen::cli
