/*
 * Blocks the signals in the constructing thread, whose mask later threads inherit, and takes them
 * with sigwait on a watcher thread, where ordinary code such as locking a mutex is allowed.
 */
#include "cli/signal_guard.h"

#include <pthread.h>
#include <unistd.h>

#include "cli/cli_errors.h"

namespace lunsen::cli {

SignalGuard::SignalGuard(TempFiles& temps) : temps_(temps) {
    sigemptyset(&set_);
    sigaddset(&set_, SIGINT);
    sigaddset(&set_, SIGTERM);
    sigaddset(&set_, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &set_, &previous_);
    watcher_ = std::thread([this] { Watch(); });
}

SignalGuard::~SignalGuard() {
    // Set before the SIGTERM that wakes the watcher, so that Watch returns instead of taking it
    // for an interrupt.
    stopping_ = true;
    pthread_kill(watcher_.native_handle(), SIGTERM);
    watcher_.join();
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

void SignalGuard::Watch() {
    for (;;) {
        int signal = 0;
        if (sigwait(&set_, &signal) != 0) continue;
        if (stopping_) return;
        // exchange returns the previous value: 0 for the first signal, nonzero for a second, which
        // falls through to Interrupt.
        if (caught_.exchange(signal) == 0) {
            temps_.Stop();
            // On a terminal the note starts on a line of its own, below the bar.
            static constexpr char kNote[] =
                "\nlunsen: interrupted; finishing the frames in progress (interrupt again to stop at once)\n";
            const int skip = ::isatty(STDERR_FILENO) ? 0 : 1;
            [[maybe_unused]] const auto ignored = ::write(STDERR_FILENO, kNote + skip, sizeof kNote - 1 - skip);
            continue;
        }
        temps_.Interrupt();
        ::_exit(kExitInterrupted + signal);
    }
}

}  // namespace lunsen::cli
