// The lunsen program: the command and the top-level options, and the turning
// of errors into messages and exit statuses.
#pragma once

namespace lunsen::cli {

int RunCli(int argc, char** argv);

}  // namespace lunsen::cli
