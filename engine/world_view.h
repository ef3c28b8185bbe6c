// Typed access to a frame's pixels, each frame with its own rowbytes.
#pragma once
#include <cstdint>

namespace lunsen {

template <class Pixel>
struct WorldView {
    uint8_t* data = nullptr;
    int32_t rowbytes = 0;
    int32_t width = 0;
    int32_t height = 0;

    // From any record of a frame with these four fields: the engine's
    // FrameView, or a host's own world record.
    template <class World>
    explicit WorldView(const World& world)
        : data(static_cast<uint8_t*>(world.data)), rowbytes(world.rowbytes), width(world.width), height(world.height) {}

    Pixel* Row(int32_t y) const { return reinterpret_cast<Pixel*>(data + static_cast<intptr_t>(y) * rowbytes); }
    Pixel& PixelAt(int32_t x, int32_t y) const { return Row(y)[x]; }
};

}  // namespace lunsen
