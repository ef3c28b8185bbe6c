// The engine run on frames as the open hosts hold them: per pixel red,
// green, blue, alpha in memory order, straight (not premultiplied), rows one
// after another without padding. Samples are 8-bit (0..255), 16-bit
// (0..65535) or float. The engine reads and writes that layout itself
// (PixelLayout::Rgba); only its 16-bit scale, 0..32768, differs, so 16-bit
// frames are rescaled on the way in and out by the renderer's own maps
// (effect/pixels.h), and a frame comes out as `lunsen render` writes the
// same file. Frames above kMaxSide a side are refused.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "adapters/memory_services.h"
#include "effect/pixels.h"
#include "engine/render_frame.h"

namespace lunsen::adapters {

using effect::HostToSample16;
using effect::kMaxSide;
using effect::SampleToHost16;

// One renderer per host instance: it keeps its buffers from frame to frame.
// Not for two threads at once; give each thread its own.
class RgbaRenderer {
public:
    // Smooths `in` (width x height pixels of `depth`) into `out`, which may
    // be the same memory. Returns an empty string when rendered; otherwise
    // why not (a missing frame, a size of zero or above kMaxSide, settings
    // out of range, no memory), with `out` left a copy of `in` where both
    // are there. Never throws.
    std::string Render(PixelDepth depth, const void* in, void* out, int64_t width, int64_t height,
                       const EffectSettings& settings) noexcept;

    // The refusal's output: copies `in` to `out` (unless either is missing or
    // they are one) for a frame whose bytes can be counted, whatever its
    // size, since the host made both frames that size. Returns `reason`.
    static std::string PassThrough(PixelDepth depth, const void* in, void* out, int64_t width, int64_t height,
                                   std::string reason) noexcept;

private:
    std::unique_ptr<uint8_t[]> input_;  // the input in the engine's scale, or a copy of a frame rendered in place
    size_t inputBytes_ = 0;
    MemoryServices host_;
};

}  // namespace lunsen::adapters
