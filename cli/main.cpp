// lunsen: smooths aliased colour edges of pictures with the lunsen effect.
#include "cli/cli_main.h"

int main(int argc, char** argv) { return lunsen::cli::RunCli(argc, argv); }
