// What a sequence render tells the person watching, on stderr: on a terminal
// one bar redrawn in place (frames done, rate, time left), otherwise one
// plain line per finished frame; error lines in between; and a summary at
// the end. Quiet mode keeps only the error lines. Safe to call from the
// worker threads.
#pragma once
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>

namespace lunsen::cli {

class ProgressMeter {
public:
    // enabled: show progress and the summary; terminal: draw a bar.
    ProgressMeter(std::FILE* stream, int total, bool enabled, bool terminal);
    void FrameDone(const std::string& output);
    void FrameFailed(const std::string& message);
    // `count` frames failed for the one reason the message gives.
    void FramesFailed(const std::string& message, int count);
    // A line about a frame that rendered but not quite as stored (shown
    // also in quiet mode, like the error lines).
    void Note(const std::string& message);
    // The closing summary: frames, time, rate, failures.
    void Finish(bool interrupted);
    int failures() const;

    // "1:05" or "1:02:03" for seconds.
    static std::string Clock(double seconds);

private:
    void DrawBar();   // mutex held
    void ClearBar();  // mutex held

    std::FILE* stream_;
    int total_;
    bool enabled_;
    bool terminal_;
    int done_ = 0;
    int failed_ = 0;
    bool barShown_ = false;
    std::chrono::steady_clock::time_point start_;
    mutable std::mutex mutex_;
};

}  // namespace lunsen::cli
