// The closing summary of a sequence: its rate counts rendered frames only.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cli/progress_meter.h"

namespace cli_test {
namespace {

// Feeds a meter the failures first and then the finished frames, and returns the last line it
// wrote.
std::string Summary(int done, int failed) {
    std::FILE* stream = std::tmpfile();
    lunsen::cli::ProgressMeter meter(stream, done + failed, true, false);
    for (int i = 0; i < failed; ++i) meter.FrameFailed("lunsen: f: no such file");
    for (int i = 0; i < done; ++i) meter.FrameDone("out");
    meter.Finish(false);
    // The stream was just written to, so it must be repositioned before it can be read.
    std::rewind(stream);
    std::string last;
    // Each read replaces the one before, so the closing summary is what remains.
    for (char line[512]; std::fgets(line, sizeof line, stream);) last = line;
    std::fclose(stream);
    return last;
}

TEST(ProgressMeter, FailedFramesDoNotCountTowardsTheRate) {
    const std::string summary = Summary(0, 5);
    // The elapsed time varies from run to run, so the text on either side of it is checked
    // instead.
    EXPECT_EQ(summary.rfind("lunsen: 0 of 5 frames rendered in ", 0), 0u) << summary;
    EXPECT_NE(summary.find("(0.0 frames/s), 5 failed"), std::string::npos) << summary;
}

}  // namespace
}  // namespace cli_test
