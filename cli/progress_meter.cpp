/*
 * Counts finished and failed frames under one mutex and reports them on a stream. Each public
 * reporting call takes the lock, updates the counts if it has to, and writes its line or redraws
 * the bar; barShown_ remembers whether a bar stands on the current line and must be wiped before
 * other text.
 */
#include "cli/progress_meter.h"

#include <cmath>

namespace lunsen::cli {

namespace {

constexpr int kBarWidth = 30;

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

ProgressMeter::ProgressMeter(std::FILE* stream, int total, bool enabled, bool terminal)
    : stream_(stream),
      total_(total),
      enabled_(enabled),
      terminal_(terminal),
      start_(std::chrono::steady_clock::now()) {}

std::string ProgressMeter::Clock(double seconds) {
    // Rounding comes before the split, so 59.7 seconds gives 1:00 and not 0:60; negative times
    // count as zero.
    const long long s = std::llround(std::max(seconds, 0.0));
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
    return text;
}

void ProgressMeter::ClearBar() {
    // Back to the line's start, then erase to its end, so the next text leaves no remains of the
    // bar.
    if (barShown_) std::fputs("\r\033[K", stream_);
    barShown_ = false;
}

void ProgressMeter::DrawBar() {
    const int finished = done_ + failed_;
    const double elapsed = Seconds(start_);
    const double rate = elapsed > 0 ? finished / elapsed : 0;
    // Integer division rounds down: 7 of 20 frames fill 7 * 30 / 20 = 10 cells. A total of zero
    // shows a full bar and avoids dividing by zero.
    const int filled = total_ > 0 ? finished * kBarWidth / total_ : kBarWidth;
    std::string bar(filled, '#');
    bar.resize(kBarWidth, '-');
    // With 10 of 40 frames finished in 5 seconds the rate is 2, so the 30 left give 0:15. Failed
    // frames count as finished here; before the first one there is no rate to judge by.
    const std::string eta = rate > 0 ? Clock((total_ - finished) / rate) : "?";
    std::fprintf(stream_, "\r\033[K[%s] %d/%d frames  %.1f frames/s  ETA %s", bar.c_str(), finished, total_, rate,
                 eta.c_str());
    if (failed_) std::fprintf(stream_, "  %d failed", failed_);
    std::fflush(stream_);
    barShown_ = true;
}

void ProgressMeter::FrameDone(const std::string& output) {
    std::lock_guard lock(mutex_);
    ++done_;
    if (!enabled_) return;
    if (terminal_) {
        DrawBar();
    } else {
        std::fprintf(stream_, "lunsen: [%d/%d] %s\n", done_ + failed_, total_, output.c_str());
        std::fflush(stream_);
    }
}

// Takes no lock itself, because FramesFailed does and the mutex is not recursive.
void ProgressMeter::FrameFailed(const std::string& message) { FramesFailed(message, 1); }

void ProgressMeter::FramesFailed(const std::string& message, int count) {
    std::lock_guard lock(mutex_);
    failed_ += count;
    ClearBar();
    std::fprintf(stream_, "%s\n", message.c_str());
    // The message ended its line, so the bar is drawn afresh below it.
    if (enabled_ && terminal_) DrawBar();
    std::fflush(stream_);
}

void ProgressMeter::Note(const std::string& message) {
    std::lock_guard lock(mutex_);
    ClearBar();
    std::fprintf(stream_, "%s\n", message.c_str());
    if (enabled_ && terminal_) DrawBar();
    std::fflush(stream_);
}

void ProgressMeter::Finish(bool interrupted) {
    std::lock_guard lock(mutex_);
    ClearBar();
    if (!enabled_) return;
    const double elapsed = Seconds(start_);
    // The rate is of rendered frames: failed ones (a missing file) take no
    // time worth counting.
    std::fprintf(stream_, "lunsen: %d of %d frames rendered in %.2f s (%.1f frames/s), %d failed%s\n", done_, total_,
                 elapsed, elapsed > 0 ? done_ / elapsed : 0.0, failed_, interrupted ? ", interrupted" : "");
    std::fflush(stream_);
}

int ProgressMeter::failures() const {
    std::lock_guard lock(mutex_);
    return failed_;
}

}  // namespace lunsen::cli
