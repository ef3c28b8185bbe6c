// PF_Cmd_GLOBAL_SETUP and PF_Cmd_QUERY_DYNAMIC_FLAGS.
#pragma once
#include "sdk/pf_in_out.h"

namespace lunsen {

// The host's packed version word: (major << 19) | (minor << 15) |
// (bugfix << 11) | (stage << 9) | build.
inline constexpr A_u_long kVersionMajor = 1, kVersionMinor = 0, kVersionBugfix = 9,
                          kVersionStage = 3, kVersionBuild = 5;
inline constexpr A_u_long kPluginVersion = (kVersionMajor << 19) | (kVersionMinor << 15) |
                                           (kVersionBugfix << 11) | (kVersionStage << 9) |
                                           kVersionBuild;
static_assert(kPluginVersion == 544261);

inline constexpr A_long kGlobalOutFlags =
    PF_OutFlag_SEQUENCE_DATA_NEEDS_FLATTENING | PF_OutFlag_I_DO_DIALOG |
    PF_OutFlag_DEEP_COLOR_AWARE | PF_OutFlag_SEND_UPDATE_PARAMS_UI;
inline constexpr A_long kGlobalOutFlags2 =
    PF_OutFlag2_SUPPORTS_QUERY_DYNAMIC_FLAGS | PF_OutFlag2_PARAM_GROUP_START_COLLAPSED_FLAG |
    PF_OutFlag2_I_AM_THREADSAFE | PF_OutFlag2_SUPPORTS_SMART_RENDER |
    PF_OutFlag2_FLOAT_COLOR_AWARE;
static_assert(kGlobalOutFlags == 0x06000030 && kGlobalOutFlags2 == 0x00001419);

PF_Err GlobalSetup(PF_InData* in_data, PF_OutData* out_data);
PF_Err QueryDynamicFlags();

}  // namespace lunsen
