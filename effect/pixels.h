// The effect's pixel conventions, shared by every front end.
//
// Channel orders: the host's pixels are alpha, red, green, blue in memory;
// files and the open hosts' frames are red, green, blue, alpha. The engine
// works in either order (engine/render_frame.h, PixelLayout), so the open
// hosts' frames reach it as they are. Colour is straight (not
// premultiplied) on both sides.
//
// Scales: 8-bit 0..255 and float (nominally 0..1) are the same on both
// sides. The host's 16-bit channels run 0..32768, files' and the open
// hosts' 0..65535; the two integer maps below are the fixed convention:
//   host = (v * 32768 + 32767) / 65535    16-bit sample v -> host value
//   v    = (h * 65535 + 16384) / 32768    host value h -> 16-bit sample
// Host -> sample -> host is the identity for every host value 0..32768;
// sample -> host -> sample moves a value by at most 1 (65536 values share
// 32769 host values, so no map could do better).
#pragma once
#include <cstdint>
#include <initializer_list>
#include <optional>

namespace lunsen::effect {

// The depths a frame's pixels come in, four channels each: 8-bit, 16-bit
// (0..32768 on the host's side) and 32-bit float. The host runtime's worlds
// and the renderer's files and options name their depth with it, and the
// engine's frames (lunsen::PixelDepth is this type).
enum class PixelDepth : int32_t { Bits8, Bits16, Float32 };

// Bytes of one pixel; 0 for a value that names no depth.
constexpr int32_t BytesPerPixel(PixelDepth depth) {
    switch (depth) {
    case PixelDepth::Bits8: return 4;
    case PixelDepth::Bits16: return 8;
    case PixelDepth::Float32: return 16;
    }
    return 0;
}

// Bits of one channel (8, 16, 32): the depth as After Effects states it in
// its pre-render record and as the renderer's --depth names it; 0 for a value
// that names no depth.
constexpr int32_t BitsPerChannel(PixelDepth depth) { return BytesPerPixel(depth) * 2; }

// The depth of 8, 16 or 32 bits a channel; none for any other number.
constexpr std::optional<PixelDepth> DepthOfBits(int32_t bits) {
    for (PixelDepth d : {PixelDepth::Bits8, PixelDepth::Bits16, PixelDepth::Float32})
        if (BitsPerChannel(d) == bits) return d;
    return std::nullopt;
}

// The channel positions in a pixel of each order.
struct ChannelOrder {
    int red, green, blue, alpha;
};
inline constexpr ChannelOrder kHostOrder{1, 2, 3, 0};  // ARGB
inline constexpr ChannelOrder kFileOrder{0, 1, 2, 3};  // RGBA

inline constexpr uint16_t kHostMax16 = 32768;
inline constexpr uint16_t kSampleMax16 = 65535;

constexpr uint16_t SampleToHost16(uint16_t v) {
    return static_cast<uint16_t>((static_cast<uint32_t>(v) * 32768u + 32767u) / 65535u);
}

// Values above the host's 32768 cannot come from the effect, but are clamped
// rather than wrapped should they ever arrive.
constexpr uint16_t HostToSample16(uint16_t h) {
    if (h >= kHostMax16) return kSampleMax16;
    return static_cast<uint16_t>((static_cast<uint32_t>(h) * 65535u + 16384u) / 32768u);
}

// The largest width and height of a picture or frame any front end takes:
// beyond any the hosts make, and small enough that no row or frame size in
// bytes overflows.
inline constexpr int32_t kMaxSide = 65536;

}  // namespace lunsen::effect
