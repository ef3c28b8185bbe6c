// SIGINT, SIGTERM and SIGHUP, handled on a thread of their own: the first
// one stops the render (TempFiles::Stop): no new frame starts, and the
// frames in progress are finished and written; a second one interrupts
// (TempFiles::Interrupt: the temporary files go, nothing more is renamed
// into place) and ends the process at once.
//
// The signals are caught by a handler, whichever thread they reach, which
// only writes the signal's number into a pipe the guard's thread reads.
// Blocking them and waiting for them instead would not do: threads that
// libraries start before main (OpenBLAS, under OpenImageIO's OpenCV, starts
// one a core) would take the signals unblocked and end the process with
// its temporary files left behind. One guard at a time.
#pragma once
#include <atomic>
#include <csignal>
#include <thread>

#include "cli/temp_files.h"

namespace lunsen::cli {

class SignalGuard {
public:
    explicit SignalGuard(TempFiles& temps);
    ~SignalGuard();
    SignalGuard(const SignalGuard&) = delete;
    SignalGuard& operator=(const SignalGuard&) = delete;
    // The signal that interrupted the run, or 0.
    int caught() const { return caught_.load(); }

private:
    void Watch();

    TempFiles& temps_;
    int pipe_[2] = {-1, -1};  // read end, write end
    struct sigaction previous_[3] = {};
    std::atomic<int> caught_{0};
    std::thread watcher_;
};

}  // namespace lunsen::cli
