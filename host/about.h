// PF_Cmd_ABOUT: the About text.
#pragma once
#include "sdk/pf_in_out.h"

namespace lunsen {
PF_Err About(PF_InData* in_data, PF_OutData* out_data);
}
