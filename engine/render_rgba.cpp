// The kernels of frames laid out red, green, blue, alpha: the one pipeline
// on the pixel traits of that layout, in a file of their own so that a
// program that only renders alpha-first frames can be linked without them.
#include "engine/pixel16.h"
#include "engine/pixel8.h"
#include "engine/pixel_float.h"
#include "engine/render_depths.h"

namespace lunsen {

int32_t RenderRgbaFrame(const FrameView& input, const FrameView& output, const EffectSettings& settings,
                        FrameServices& host) {
    return RenderDepths<RgbaPixel8Traits, RgbaPixel16Traits, RgbaPixelFloatTraits>(input, output, settings, host);
}

}  // namespace lunsen
