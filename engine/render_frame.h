// The engine's one entry: smooths one frame, whatever program hosts it.
//
// A host describes its two frames (input, only read; output, written) as
// FrameViews of one depth and one size, gives the effect's settings as plain
// values, and provides the two things the engine does not do itself through
// FrameServices: the whole-frame copy of the input into the output, and a
// scratch world for the edge map, allocated and disposed of within the call.
//
//   lunsen::FrameView in{lunsen::PixelDepth::Bits8, inPixels, inRowbytes, w, h};
//   lunsen::FrameView out{lunsen::PixelDepth::Bits8, outPixels, outRowbytes, w, h};
//   lunsen::EffectSettings s{10, 70, 0, 255, 255, 255, 0, lunsen::KeyMode::None};
//   MyServices services;  // a FrameServices: memcpy rows, new[] / delete[]
//   int32_t result = lunsen::RenderFrame(in, out, s, services);  // 0: done
//
// Pixels, four channels in memory order alpha, red, green, blue (or, for
// hosts that hold frames that way, red, green, blue, alpha: the views'
// layout), colour not premultiplied:
//   Bits8    4 bytes, 0..255 each
//   Bits16   4 16-bit words, 0..32768 each
//   Float32  4 single-precision floats, nominally 0..1, never clamped
// Both layouts give the same pixels, channel for channel.
//
// The call is self-contained (no global state), so frames may render on
// several threads at once, each with its own views and FrameServices.
#pragma once
#include <cstdint>

#include "effect/pixels.h"

namespace lunsen {

// The depths of the effect's pixel conventions (effect/pixels.h), one type
// for every layer.
using PixelDepth = effect::PixelDepth;
using effect::BytesPerPixel;

// The channels' order in memory: Argb, alpha first (the After Effects
// host's); Rgba, alpha last (the open hosts' and image files'). Rgba frames
// render in programs linked with the engine library; the plug-in, which
// carries only the Argb kernels, refuses them as unusable frames.
enum class PixelLayout : int32_t { Argb, Rgba };

// None: no key. Key: pixels of the key colour become transparent before
// smoothing. Inverted: every pixel but those of the key colour does.
enum class KeyMode : int32_t { None, Key, Inverted };

// A frame in memory: pixel (x, y) lies at data + y * rowbytes + x * (bytes
// per pixel of depth).
struct FrameView {
    PixelDepth depth;
    void* data;        // top-left pixel
    int32_t rowbytes;  // bytes from one row to the next, at least a row of pixels
    int32_t width;     // pixels
    int32_t height;    // rows
    PixelLayout layout = PixelLayout::Argb;
};

// The effect's settings. Colours and thresholds are on the 8-bit scale at
// every depth.
struct EffectSettings {
    int32_t threshold;  // how different two neighbours must be to count as an edge
    int32_t softness;   // 0..100: how far blends reach along a run; 0 copies only
    int32_t bias;       // 0..100: the shape of the blend ramps
    int32_t keyRed;     // key colour; the low byte of each is used
    int32_t keyGreen;
    int32_t keyBlue;
    int32_t keyThreshold;  // tolerance around the key colour
    KeyMode keyMode;
};

// A scratch world as the host hands it out: `height` rows of `rowbytes`
// bytes from `data`, of pixels four bytes wide.
struct ScratchWorld {
    void* data;
    int32_t rowbytes;
    int32_t width;
    int32_t height;
};

// What the host provides. Each call returns 0 or the host's own error code,
// which RenderFrame hands back unchanged. A call may also throw; the
// exception passes through RenderFrame, after the scratch world has been
// disposed of (and, with a key, after the keyed copy has been written).
class FrameServices {
public:
    virtual ~FrameServices() = default;

    // Copies the whole input frame into the output frame (the views
    // RenderFrame was given), pixel for pixel.
    virtual int32_t CopyFrame(const FrameView& input, const FrameView& output) = 0;

    // Makes a world of width x height four-byte pixels into `world`. The
    // engine zeroes what it uses.
    virtual int32_t NewScratchWorld(int32_t width, int32_t height, ScratchWorld& world) = 0;

    // Gives back the world NewScratchWorld made (called once for each world
    // made, whether or not the engine could use it).
    virtual void DisposeScratchWorld(ScratchWorld& world) = 0;
};

// Result codes of RenderFrame besides those a FrameServices call returned.
inline constexpr int32_t kRenderDone = 0;
// The scratch world came without pixels.
inline constexpr int32_t kRenderOutOfMemory = 4;
// A frame the engine cannot read or write (unknown depth or layout, depths,
// layouts or sizes that differ, a negative size, no pixels or rows shorter
// than a row of pixels in a frame that has pixels), or a scratch world too
// small for the map. Nothing has been written.
inline constexpr int32_t kRenderUnusableFrame = 516;

// Writes the smoothed input into the output. The output starts as the
// host's copy of the input (CopyFrame; with a key, a keyed copy the engine
// makes itself) and every blend reads its source colours from the input,
// which is never written. A frame of zero width or height is only copied,
// and so is any frame at softness 0; neither asks for a scratch world.
int32_t RenderFrame(const FrameView& input, const FrameView& output, const EffectSettings& settings,
                    FrameServices& host);

}  // namespace lunsen
