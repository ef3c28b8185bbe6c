// The nine kernels: three pixel depths, each plain, key-on and inverted-key.
#pragma once
#include "host/render_job.h"

namespace lunsen {

enum class KeyMode { None, Key, Inverted };

PF_Err RenderFrame8(const RenderJob& job, KeyMode mode);
PF_Err RenderFrame16(const RenderJob& job, KeyMode mode);
PF_Err RenderFrameFloat(const RenderJob& job, KeyMode mode);

}  // namespace lunsen
