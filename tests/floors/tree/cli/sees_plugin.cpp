#include "hostrt/hostrt.h"
#include <OpenImageIO/imageio.h>
#include "settings/param_table.h"
#include "engine/render_frame.h"
#include "hostsim/hostsim.h"
