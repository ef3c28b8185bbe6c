// hostrt::World: a host world of any depth and rowbytes that owns its pixels.
#include <cstring>
#include <stdexcept>

#include "hostrt/host_impl.h"

namespace hostrt {

PF_PixelFormat PixelFormatOf(PixelDepth depth) {
    switch (depth) {
    case PixelDepth::Bits8: return PF_PixelFormat_ARGB32;
    case PixelDepth::Bits16: return PF_PixelFormat_ARGB64;
    case PixelDepth::Float32: return PF_PixelFormat_ARGB128;
    }
    return PF_PixelFormat_INVALID;
}

World::World(PixelDepth depth, int width, int height, int rowbytes) : depth_(depth) {
    if (BytesPerPixel(depth) == 0) throw std::invalid_argument("hostrt::World: unknown pixel depth");
    if (width < 0 || height < 0) throw std::invalid_argument("hostrt::World: negative size");
    const long long tight = static_cast<long long>(width) * BytesPerPixel(depth);
    if (tight > 0x7fffffff) throw std::invalid_argument("hostrt::World: row too wide");
    if (rowbytes == 0) rowbytes = static_cast<int>(tight);
    if (rowbytes < tight) throw std::invalid_argument("hostrt::World: rowbytes shorter than a row of pixels");
    const size_t size = static_cast<size_t>(rowbytes) * static_cast<size_t>(height);
    // Reserve at least one byte so even an empty world has a distinct,
    // non-null data pointer.
    bytes_.reserve(size > 0 ? size : 1);
    bytes_.resize(size);

    def_.world_flags = PF_WorldFlag_WRITEABLE | (depth == PixelDepth::Bits16 ? PF_WorldFlag_DEEP : 0);
    def_.data = bytes_.data();
    def_.rowbytes = rowbytes;
    def_.width = width;
    def_.height = height;
    def_.extent_hint = PF_Rect{0, 0, width, height};
    def_.pix_aspect_ratio = PF_RationalScale{1, 1};
    RegisterWorld(this);
}

// The body runs before the members are destroyed, so def_ still holds the data pointer by which
// the registry finds its entry.
World::~World() { UnregisterWorld(this); }

// Drops the row padding: a 10 by 2 ARGB32 world with 48-byte rows gives 80 bytes, the second row
// starting at 40.
std::vector<uint8_t> World::pixelBytes() const {
    const size_t row_size = static_cast<size_t>(width()) * bytesPerPixel();
    std::vector<uint8_t> pixels(row_size * static_cast<size_t>(height()));
    for (int y = 0; y < height(); ++y)
        if (row_size > 0) std::memcpy(pixels.data() + row_size * y, row(y), row_size);
    return pixels;
}

PF_PixelFormat World::pixelFormat() const { return PixelFormatOf(depth_); }

}  // namespace hostrt
