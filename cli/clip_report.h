// Float samples that an integer file cannot hold: a render at 32 bits
// written to PNG, WebP or JPEG loses what lies outside 0..1 in the
// conversion to the file's type, and the run says how much.
#pragma once
#include <cstddef>
#include <string>

namespace lunsen::cli {

struct ClipReport {
    size_t count = 0;     // samples outside 0..1, NaN among them
    size_t nans = 0;      // of those, NaN
    float lowest = 0.0f;  // the range of the other samples outside 0..1
    float highest = 1.0f;
};

ClipReport CountClipped(const float* samples, size_t count);

// The line for an output whose writer stores `formatName` samples as
// integers; empty when nothing was clipped.
std::string ClipNote(const std::string& output, const std::string& formatName, const ClipReport& report);

}  // namespace lunsen::cli
