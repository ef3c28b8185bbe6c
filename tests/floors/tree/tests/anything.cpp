#include "host/about.h"
#include "cli/cli_main.h"
