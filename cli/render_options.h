// The settings of one `lunsen render` run, and the parser that reads them
// from the command line. Effect values start at the plug-in's factory
// defaults; every value is checked against the range the effect's own
// controls allow.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "cli/frame_pattern.h"

namespace lunsen::cli {

// How the alpha of the files is to be read: by the file format's convention,
// or forced one way.
enum class AlphaTreatment { kByFormat, kStraight, kPremultiplied };

struct EffectValues {
    int colorThreshold;
    int softness;
    int bias;
    bool colorkeyEnable;
    int keyR, keyG, keyB;
    int colorkeyThreshold;
    bool colorkeyInvert;
};

EffectValues FactoryEffectValues();

struct RenderOptions {
    std::string input;
    std::string output;
    EffectValues effect = FactoryEffectValues();
    int depth = 0;  // 8, 16 or 32; 0 follows each input file
    AlphaTreatment alpha = AlphaTreatment::kByFormat;
    std::optional<FrameRange> frames;
    int jobs = 0;  // 0: one per core
    std::string compare;
    std::string plugin;
    bool quiet = false;
    bool help = false;
    // Not an option: the program that reads the files of formats whose
    // reader is not safe in this process (the lunsen program itself).
    std::string separateReader;
};

inline constexpr int kMaxJobs = 1024;

// Parses the arguments after "render". Throws UsageError with one line.
RenderOptions ParseRenderOptions(const std::vector<std::string>& args);

}  // namespace lunsen::cli
