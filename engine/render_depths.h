// The entry's dispatch for frames of one layout: the views' checks that
// need the pixel size, then the kernel of the frames' depth and key mode
// (engine/pipeline.h). Px8, Px16 and PxFloat are the pixel traits of the
// layout at each depth.
#pragma once
#include <cstdint>

#include "engine/pipeline.h"
#include "engine/render_frame.h"

namespace lunsen {

// A frame the engine can address: a size of zero or more, and when it has
// pixels, a data pointer and rows at least as long as their pixels.
template <class Pixel>
bool IsUsableFrame(const FrameView& frame) {
    if (frame.width < 0 || frame.height < 0) return false;
    if (frame.width == 0 || frame.height == 0) return true;  // nothing to read or write
    if (!frame.data) return false;
    return static_cast<int64_t>(frame.rowbytes) >=
           static_cast<int64_t>(frame.width) * static_cast<int64_t>(sizeof(Pixel));
}

template <class Px, PixelDepth D>
int32_t RenderDepth(const FrameView& input, const FrameView& output, const EffectSettings& settings,
                    FrameServices& host) {
    using Pixel = typename Px::Pixel;
    static_assert(sizeof(Pixel) == BytesPerPixel(D));
    // Nothing is written unless both frames are usable and of one size.
    if (!IsUsableFrame<Pixel>(input) || !IsUsableFrame<Pixel>(output)) return kRenderUnusableFrame;
    if (output.width != input.width || output.height != input.height) return kRenderUnusableFrame;
    if (input.width == 0 || input.height == 0) {
        // Nothing to smooth: the output is the copy, which for the keyed
        // kernels (their own copy) holds no pixel.
        return settings.keyMode == KeyMode::None ? host.CopyFrame(input, output) : kRenderDone;
    }
    switch (settings.keyMode) {
    case KeyMode::None: return RenderKernel<Px, KeyMode::None>(input, output, settings, host);
    case KeyMode::Key: return RenderKernel<Px, KeyMode::Key>(input, output, settings, host);
    case KeyMode::Inverted: return RenderKernel<Px, KeyMode::Inverted>(input, output, settings, host);
    }
    return kRenderUnusableFrame;  // RenderFrame let no other mode through
}

// Frames whose depths, layouts and key mode RenderFrame has checked.
template <class Px8, class Px16, class PxFloat>
int32_t RenderDepths(const FrameView& input, const FrameView& output, const EffectSettings& settings,
                     FrameServices& host) {
    switch (input.depth) {
    case PixelDepth::Bits8: return RenderDepth<Px8, PixelDepth::Bits8>(input, output, settings, host);
    case PixelDepth::Bits16: return RenderDepth<Px16, PixelDepth::Bits16>(input, output, settings, host);
    case PixelDepth::Float32: return RenderDepth<PxFloat, PixelDepth::Float32>(input, output, settings, host);
    }
    return kRenderUnusableFrame;
}

// The kernels of frames laid out red, green, blue, alpha (engine/render_rgba.cpp).
int32_t RenderRgbaFrame(const FrameView& input, const FrameView& output, const EffectSettings& settings,
                        FrameServices& host);

}  // namespace lunsen
