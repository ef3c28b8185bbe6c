// The nine kernels: each depth's pixel operations with each key mode, all
// through the one pipeline.
#include "engine/kernels.h"

#include "engine/pipeline.h"
#include "engine/pixel16.h"
#include "engine/pixel8.h"
#include "engine/pixel_float.h"

namespace lunsen {
namespace {

template <class Px>
PF_Err RenderWithKeyMode(const RenderJob& job, KeyMode mode) {
    switch (mode) {
    case KeyMode::None: return RenderFrame<Px, KeyMode::None>(job);
    case KeyMode::Key: return RenderFrame<Px, KeyMode::Key>(job);
    case KeyMode::Inverted: return RenderFrame<Px, KeyMode::Inverted>(job);
    }
    return PF_Err_BAD_CALLBACK_PARAM;
}

}  // namespace

PF_Err RenderFrame8(const RenderJob& job, KeyMode mode) { return RenderWithKeyMode<Pixel8>(job, mode); }
PF_Err RenderFrame16(const RenderJob& job, KeyMode mode) { return RenderWithKeyMode<Pixel16>(job, mode); }
PF_Err RenderFrameFloat(const RenderJob& job, KeyMode mode) {
    return RenderWithKeyMode<PixelFloat>(job, mode);
}

}  // namespace lunsen
