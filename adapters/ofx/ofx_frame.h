// An OpenFX host's images through the shared RGBA renderer. A host image is
// addressed from the pixel at its bounds' lower-left corner, rows going up
// by rowBytes, which may be negative (rows then run down in memory, as MLT
// hands them). The renderer wants RGBA rows top row first, packed, straight
// colour, so each image is gathered into that order, an RGB image with
// opaque alpha added and premultiplied colour divided by alpha
// (effect/alpha.h, as `lunsen render` does for EXR); the result is
// multiplied again and scattered back, an RGB image dropping its alpha. An
// RGBA straight image already packed top row first (MLT's) is read and
// written in place, without a copy.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "adapters/ofx/api/ofx_core.h"
#include "adapters/rgba_render.h"

namespace lunsen::adapters::ofx {

struct HostImage {
    void* data;       // the pixel at (bounds.x1, bounds.y1)
    int rowBytes;     // from a row to the one above it
    OfxRectI bounds;  // the pixels held
    PixelDepth depth;
    int channels;  // 4 (RGBA) or 3 (RGB)
};

// A block of memory kept from frame to frame, grown when needed.
class FrameBuffer {
public:
    // The buffer, at least `bytes` long, or nullptr when memory is short.
    uint8_t* Reserve(size_t bytes) noexcept;

private:
    std::unique_ptr<uint8_t[]> data_;
    size_t bytes_ = 0;
};

// What one render call needs besides the images: the renderer and the
// packed frames. Not for two threads at once.
struct FrameStage {
    RgbaRenderer renderer;
    FrameBuffer input, output;
};

// Renders the pixels the two images share (the whole frame: no tiles) from
// `source` into `output`; output pixels outside the source are
// transparent black. Both must have one depth and one channel count.
// kOfxStatOK when rendered; otherwise kOfxStatErrMemory (memory short) or
// kOfxStatFailed (the engine refused the frame or its settings), with the
// output a copy of the source, or kOfxStatErrImageFormat (images of
// another kind) with the output untouched. Never throws.
OfxStatus RenderImage(FrameStage& stage, const HostImage& source, const HostImage& output, bool premultiplied,
                      const EffectSettings& settings) noexcept;

// The source's pixels that the output shares copied into it as they are:
// the output of a frame that cannot be rendered. kOfxStatErrImageFormat
// (and nothing copied) for images of another kind.
OfxStatus CopyImage(const HostImage& source, const HostImage& output) noexcept;

// Sets every pixel of the image to zero (transparent black). Never throws.
OfxStatus ClearImage(const HostImage& image) noexcept;

}  // namespace lunsen::adapters::ofx
