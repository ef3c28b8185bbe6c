// What the plug-in declares about itself, both at GLOBAL_SETUP and in the
// PiPL the host reads before loading the library: the packed version word
// and the global flags. The two must agree, so both read them from here.
#pragma once
#include "sdk/pf_in_out.h"
#include "version/lunsen_version.h"

namespace lunsen {

// The host's packed version word: (major << 19) | (minor << 15) |
// (bugfix << 11) | (stage << 9) | build. The word is packed here and nowhere
// else; the PiPL, GLOBAL_SETUP and the tests all take it from this function.
constexpr A_u_long PackVersion(A_u_long major, A_u_long minor, A_u_long bugfix, A_u_long stage, A_u_long build) {
    return (major << 19) | (minor << 15) | (bugfix << 11) | (stage << 9) | build;
}

inline constexpr A_u_long kVersionMajor = version::kMajor, kVersionMinor = version::kMinor,
                          kVersionBugfix = version::kBugfix, kVersionStage = version::kStage,
                          kVersionBuild = version::kBuild;
static_assert(kVersionMajor < (1u << 13) && kVersionMinor < 16 && kVersionBugfix < 16 && kVersionStage < 4 &&
                  kVersionBuild < 512,
              "each part of the version fits its bits of the packed word");
inline constexpr A_u_long kPluginVersion =
    PackVersion(kVersionMajor, kVersionMinor, kVersionBugfix, kVersionStage, kVersionBuild);

inline constexpr A_long kGlobalOutFlags = PF_OutFlag_SEQUENCE_DATA_NEEDS_FLATTENING | PF_OutFlag_I_DO_DIALOG |
                                          PF_OutFlag_DEEP_COLOR_AWARE | PF_OutFlag_SEND_UPDATE_PARAMS_UI;
// I_AM_THREADSAFE is what older hosts read; After Effects 2022 and later
// render frames in parallel (Multi-Frame Rendering) only for effects that set
// SUPPORTS_THREADED_RENDERING, and want SUPPORTS_GET_FLATTENED_SEQUENCE_DATA
// beside it from an effect whose sequence data needs flattening.
inline constexpr A_long kGlobalOutFlags2 =
    PF_OutFlag2_SUPPORTS_QUERY_DYNAMIC_FLAGS | PF_OutFlag2_PARAM_GROUP_START_COLLAPSED_FLAG |
    PF_OutFlag2_I_AM_THREADSAFE | PF_OutFlag2_SUPPORTS_SMART_RENDER | PF_OutFlag2_FLOAT_COLOR_AWARE |
    PF_OutFlag2_SUPPORTS_GET_FLATTENED_SEQUENCE_DATA | PF_OutFlag2_SUPPORTS_THREADED_RENDERING;
static_assert(kGlobalOutFlags == 0x06000030 && kGlobalOutFlags2 == 0x08801419);

// The effect API version the plug-in is written against, as the PiPL states
// it. After Effects 2022 and later use Multi-Frame Rendering only for effects
// that declare at least 13.25 here.
inline constexpr A_u_short kEffectSpecMajor = 13, kEffectSpecMinor = 25;

}  // namespace lunsen
