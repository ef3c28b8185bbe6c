#include "sdk/pf_in_out.h"
#include "../cli/cli_main.h"
#include "local.h"
