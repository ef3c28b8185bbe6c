// The plug-in's version as it reports it at global setup (out_data's
// my_version), packed as
//   (major << 19) | (minor << 15) | (bugfix << 11) | (stage << 9) | build
// with stage 0 develop, 1 alpha, 2 beta, 3 release.
#pragma once
#include <cstdint>
#include <string>

namespace lunsen::cli {

struct PluginVersion {
    unsigned major, minor, bugfix, stage, build;
};

PluginVersion DecodePluginVersion(uint32_t packed);

// "1.0.9 (build 5)" for a release; other stages are named:
// "1.1.0 beta (build 2)".
std::string FormatPluginVersion(uint32_t packed);

}  // namespace lunsen::cli
