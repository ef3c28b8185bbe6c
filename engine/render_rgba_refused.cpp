// The plug-in's stand-in for the kernels of frames laid out red, green,
// blue, alpha (engine/render_rgba.cpp): its host only hands it alpha-first
// frames, so it carries one set of kernels, and refuses any other frame as
// one it cannot read. The open hosts' engine library links the kernels.
#include "engine/render_depths.h"

namespace lunsen {

int32_t RenderRgbaFrame(const FrameView&, const FrameView&, const EffectSettings&, FrameServices&) {
    return kRenderUnusableFrame;
}

}  // namespace lunsen
