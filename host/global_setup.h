// PF_Cmd_GLOBAL_SETUP and PF_Cmd_QUERY_DYNAMIC_FLAGS.
#pragma once
#include "hostbase/plugin_identity.h"
#include "sdk/pf_in_out.h"

namespace lunsen {

PF_Err GlobalSetup(PF_InData* in_data, PF_OutData* out_data);
PF_Err QueryDynamicFlags();

}  // namespace lunsen
