// SIGINT, SIGTERM and SIGHUP, handled on a thread of their own: the first
// one interrupts the render (TempFiles::Interrupt: temporary files go, no
// more outputs are renamed into place) and the workers stop after their
// current frame; a second one removes the temporary files again and ends the
// process at once. The signals are blocked in every thread, so the guard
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
