#include "sdk/pf_entry.h"
#include "hostsim/hostsim.h"
