// The texts of `lunsen --help` and `lunsen render --help`.
#pragma once

namespace lunsen::cli {

extern const char kMainHelp[];
extern const char kRenderHelp[];

}  // namespace lunsen::cli
