// STUB: replaced by the engine.
#include "engine/kernels.h"
namespace lunsen {
PF_Err RenderFrame8(const RenderJob&, KeyMode) { return PF_Err_NONE; }
PF_Err RenderFrame16(const RenderJob&, KeyMode) { return PF_Err_NONE; }
PF_Err RenderFrameFloat(const RenderJob&, KeyMode) { return PF_Err_NONE; }
}  // namespace lunsen
