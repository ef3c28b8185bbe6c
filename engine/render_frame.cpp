// The entry: the frames are checked here, once, and handed to the kernel of
// their layout, depth and key mode (engine/render_depths.h), whose loops then
// only loop.
#include "engine/render_frame.h"

#include "engine/pixel16.h"
#include "engine/pixel8.h"
#include "engine/pixel_float.h"
#include "engine/render_depths.h"

namespace lunsen {

int32_t RenderFrame(const FrameView& input, const FrameView& output, const EffectSettings& settings,
                    FrameServices& host) {
    if (output.depth != input.depth || output.layout != input.layout) return kRenderUnusableFrame;
    if (settings.keyMode != KeyMode::None && settings.keyMode != KeyMode::Key && settings.keyMode != KeyMode::Inverted)
        return kRenderUnusableFrame;
    switch (input.layout) {
    case PixelLayout::Argb: return RenderDepths<Pixel8, Pixel16, PixelFloat>(input, output, settings, host);
    case PixelLayout::Rgba: return RenderRgbaFrame(input, output, settings, host);
    }
    return kRenderUnusableFrame;
}

}  // namespace lunsen
