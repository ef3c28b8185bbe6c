#include "cli/signal_guard.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "cli/cli_errors.h"

namespace lunsen::cli {

namespace {

constexpr int kSignals[3] = {SIGINT, SIGTERM, SIGHUP};

// The pipe's write end for the handler; -1 while no guard exists.
std::atomic<int> g_signalPipe{-1};

// Async-signal-safe: one write of one byte, errno kept.
extern "C" void ForwardSignal(int signal) {
    const int saved = errno;
    const int fd = g_signalPipe.load();
    const auto byte = static_cast<uint8_t>(signal);
    if (fd >= 0) [[maybe_unused]]
        const auto ignored = ::write(fd, &byte, 1);
    errno = saved;
}

}  // namespace

SignalGuard::SignalGuard(TempFiles& temps) : temps_(temps) {
    if (::pipe2(pipe_, O_CLOEXEC) != 0) return;  // no pipe: the signals keep their default action
    g_signalPipe = pipe_[1];
    struct sigaction action {};
    action.sa_handler = ForwardSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &action, &previous_[i]);
    watcher_ = std::thread([this] { Watch(); });
}

SignalGuard::~SignalGuard() {
    if (pipe_[1] < 0) return;
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &previous_[i], nullptr);
    g_signalPipe = -1;
    ::close(pipe_[1]);  // the watcher reads the end of the pipe and returns
    watcher_.join();
    ::close(pipe_[0]);
}

void SignalGuard::Watch() {
    for (;;) {
        uint8_t byte = 0;
        const ssize_t got = ::read(pipe_[0], &byte, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;
        const int signal = byte;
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
