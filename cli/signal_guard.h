// SIGINT, SIGTERM and SIGHUP, handled on a thread of their own: the first
// one stops the render (TempFiles::Stop): no new frame starts, and the
// frames in progress are finished and written; a second one interrupts
// (TempFiles::Interrupt: the temporary files go, nothing more is renamed
// into place) and ends the process at once. The signals are blocked in every thread, so the guard
// must be made before any other thread starts.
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
    sigset_t set_{};
    sigset_t previous_{};
    std::atomic<int> caught_{0};
    std::atomic<bool> stopping_{false};
    std::thread watcher_;
};

}  // namespace lunsen::cli
