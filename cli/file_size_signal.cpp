#include "cli/file_size_signal.h"

#include <csignal>

namespace lunsen::cli {

namespace {

// Written by the handler in the thread that wrote; nothing else writes it.
thread_local volatile std::sig_atomic_t tFileSizeSignals = 0;

extern "C" void OnFileSizeSignal(int) { tFileSizeSignals = tFileSizeSignals + 1; }

}  // namespace

void CatchFileSizeSignal() {
    struct sigaction action {};
    action.sa_handler = OnFileSizeSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGXFSZ, &action, nullptr);
}

unsigned FileSizeSignals() { return static_cast<unsigned>(tFileSizeSignals); }

}  // namespace lunsen::cli
