// A header of the engine that reaches up.
#include "engine/pixel8.h"
#include "sdk/pf_world.h"
#include "host/render_job.h"
#include <cstdint>
