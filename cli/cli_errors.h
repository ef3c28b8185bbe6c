// The two kinds of failure the renderer reports, and its exit statuses.
// A UsageError means the command line itself is wrong (exit 2); an
// InputError means a file could not be read, written or used (exit 1). Both
// carry one line of text, already naming the file or option concerned.
#pragma once
#include <stdexcept>
#include <string>

namespace lunsen::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;        // bad input, failed frames
inline constexpr int kExitUsage = 2;          // bad command line
inline constexpr int kExitInterrupted = 128;  // plus the signal number

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct InputError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Messages from libraries may span lines; the renderer's are one line each.
std::string OneLine(std::string text);

}  // namespace lunsen::cli
