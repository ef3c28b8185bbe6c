/*
 * Counts the samples outside 0..1 in one pass, keeping NaN apart from the range of the others, and
 * words the result as a one-line note.
 */
#include "cli/clip_report.h"

#include <algorithm>
#include <cstdio>

namespace lunsen::cli {

namespace {

std::string Number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}

}  // namespace

ClipReport CountClipped(const float* samples, size_t count) {
    ClipReport report;
    bool any = false;
    for (size_t i = 0; i < count; ++i) {
        const float v = samples[i];
        // Written as a test for being inside, because NaN fails both comparisons and so goes on to
        // be counted.
        if (v >= 0.0f && v <= 1.0f) continue;
        ++report.count;
        if (v != v) {
            ++report.nans;
            continue;
        }
        // The first sample outside replaces the default range of 0 to 1, which would otherwise mix
        // into the result.
        report.lowest = any ? std::min(report.lowest, v) : v;
        report.highest = any ? std::max(report.highest, v) : v;
        any = true;
    }
    if (!any) report.lowest = 0.0f, report.highest = 1.0f;
    return report;
}

std::string ClipNote(const std::string& output, const std::string& formatName, const ClipReport& report) {
    if (report.count == 0) return {};
    std::string range;
    // With nothing but NaN there is no range to name.
    if (report.count > report.nans) range = "values " + Number(report.lowest) + " to " + Number(report.highest);
    if (report.nans) range += (range.empty() ? "" : ", ") + std::to_string(report.nans) + " NaN";
    return "lunsen: " + output + ": " + std::to_string(report.count) + " samples outside 0..1 (" + range +
           ") were clipped: " + formatName + " files hold only 0..1; write EXR or TIFF to keep them";
}

}  // namespace lunsen::cli
