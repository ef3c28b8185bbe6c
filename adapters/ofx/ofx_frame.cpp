/*
 * Takes a frame from the host's source image through the renderer into the host's output image.
 * RenderImage limits the work to the rectangle both images hold, gathers it into packed RGBA with
 * the top row first and straight colour, renders it, and undoes those steps on the way out. Where
 * the host's memory already has that layout, it is used directly and the copy is left out. The
 * buffers and the renderer belong to the caller's FrameStage, so a stage can serve only one render
 * at a time. If the size, the memory or the renderer stops the work, the source rows are copied
 * over unchanged and the status reports the failure.
 */
#include "adapters/ofx/ofx_frame.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>

#include "effect/alpha.h"

namespace lunsen::adapters::ofx {

namespace {

// Bytes of one sample.
size_t SampleBytes(PixelDepth depth) { return static_cast<size_t>(BytesPerPixel(depth)) / 4; }

// The rows of `area` in a host image, top row first.
class Rows {
public:
    // The area must lie inside the image's bounds, as nothing is checked later. Rows count down
    // from the top while y grows upwards: with bounds from y 0 to 1080 and the whole image as
    // area, top_ is 1079.
    Rows(const HostImage& image, const OfxRectI& area)
        : base_(static_cast<uint8_t*>(image.data)),
          rowBytes_(image.rowBytes),
          pixelBytes_(SampleBytes(image.depth) * static_cast<size_t>(image.channels)),
          x_(area.x1 - image.bounds.x1),
          top_(area.y2 - 1 - image.bounds.y1) {}
    // Row r below the top one.
    uint8_t* operator[](int r) const {
        // For a byte RGBA image 4 wide and 3 high with rowBytes -16, row 0 is at base - 32 and row
        // 1 at base - 16, so going down the picture goes up in memory. The row product is taken in
        // ptrdiff_t because it can be negative and can exceed an int.
        return base_ + static_cast<ptrdiff_t>(top_ - r) * rowBytes_ + static_cast<ptrdiff_t>(x_) * pixelBytes_;
    }

private:
    uint8_t* base_;
    ptrdiff_t rowBytes_;
    size_t pixelBytes_;
    int x_, top_;
};

// Full alpha is 1 for float samples and the effect's own maximum for integer ones.
template <class T>
constexpr T Opaque() {
    if constexpr (std::is_floating_point_v<T>) {
        return T(1);
    } else {
        return static_cast<T>(effect::SampleRange<T>::kMax);
    }
}

// Host rows to packed RGBA, RGB gaining opaque alpha.
template <class T>
void Gather(const Rows& rows, int channels, int width, int height, T* to) {
    for (int r = 0; r < height; ++r, to += static_cast<size_t>(width) * 4) {
        const T* from = reinterpret_cast<const T*>(rows[r]);
        // Rows are copied one by one, as the host's may be padded or run the other way, while the
        // packed ones follow each other without gaps.
        if (channels == 4) {
            std::memcpy(to, from, static_cast<size_t>(width) * 4 * sizeof(T));
            continue;
        }
        for (int x = 0; x < width; ++x) {
            to[x * 4] = from[x * 3], to[x * 4 + 1] = from[x * 3 + 1], to[x * 4 + 2] = from[x * 3 + 2];
            to[x * 4 + 3] = Opaque<T>();
        }
    }
}

// Packed RGBA to host rows, RGB dropping alpha.
template <class T>
void Scatter(const T* from, int channels, int width, int height, const Rows& rows) {
    for (int r = 0; r < height; ++r, from += static_cast<size_t>(width) * 4) {
        T* to = reinterpret_cast<T*>(rows[r]);
        if (channels == 4) {
            std::memcpy(to, from, static_cast<size_t>(width) * 4 * sizeof(T));
            continue;
        }
        // The host's RGB rows have no place for alpha, so x = 2 reads samples 8 to 10 and writes
        // samples 6 to 8.
        for (int x = 0; x < width; ++x)
            to[x * 3] = from[x * 4], to[x * 3 + 1] = from[x * 4 + 1], to[x * 3 + 2] = from[x * 4 + 2];
    }
}

// Premultiplied colour to straight (or back), at the image's depth.
void ChangeAlpha(PixelDepth depth, bool toStraight, void* samples, size_t pixels) {
    switch (depth) {
    case PixelDepth::Bits8: {
        auto* p = static_cast<uint8_t*>(samples);
        return toStraight ? effect::Unpremultiply(p, pixels) : effect::Premultiply(p, pixels);
    }
    case PixelDepth::Bits16: {
        auto* p = static_cast<uint16_t*>(samples);
        return toStraight ? effect::Unpremultiply(p, pixels) : effect::Premultiply(p, pixels);
    }
    case PixelDepth::Float32: {
        auto* p = static_cast<float*>(samples);
        return toStraight ? effect::Unpremultiply(p, pixels) : effect::Premultiply(p, pixels);
    }
    }
}

// Turns the run-time depth into a sample type: f gets a zero of that type and uses only its
// decltype, so one generic lambda serves all three depths.
template <class F>
void AtDepth(PixelDepth depth, F&& f) {
    switch (depth) {
    case PixelDepth::Bits8: return f(uint8_t{});
    case PixelDepth::Bits16: return f(uint16_t{});
    case PixelDepth::Float32: return f(float{});
    }
}

// The area's first row, when the image holds it as packed RGBA rows top
// row first (rows running down in memory, each exactly the area's width).
uint8_t* PackedTopDown(const HostImage& image, const OfxRectI& area) {
    // The area must span the image's full width, but may leave out rows above or below. A width of
    // 1920 at byte depth needs rowBytes of exactly -7680; +7680 means bottom row first and has to
    // be gathered.
    const int width = area.x2 - area.x1;
    if (image.channels != 4 || area.x1 != image.bounds.x1 || area.x2 != image.bounds.x2) return nullptr;
    if (static_cast<int64_t>(image.rowBytes) != -static_cast<int64_t>(width) * BytesPerPixel(image.depth))
        return nullptr;
    return Rows(image, area)[0];
}

// The source's rows copied into the output's, as they are.
void CopyRows(const HostImage& source, const HostImage& output, const OfxRectI& area) {
    // Source and output may be the same memory: rows at the same address are skipped, and memmove
    // allows a row to overlap its target.
    const Rows from(source, area), to(output, area);
    const size_t row = static_cast<size_t>(area.x2 - area.x1) * SampleBytes(source.depth) * source.channels;
    for (int r = 0; r < area.y2 - area.y1; ++r)
        if (from[r] != to[r]) std::memmove(to[r], from[r], row);
}

// Two images of one depth and channel count, both there.
bool Compatible(const HostImage& source, const HostImage& output) {
    return source.data && output.data && source.depth == output.depth && source.channels == output.channels &&
           BytesPerPixel(source.depth) != 0 && (source.channels == 3 || source.channels == 4);
}

// The pixels both images hold.
OfxRectI Shared(const HostImage& a, const HostImage& b) {
    // Images that do not meet give an inverted rectangle: x from 0 to 10 and from 20 to 30 yields
    // x1 = 20, x2 = 10. Callers must test for a positive size before using it.
    return OfxRectI{std::max(a.bounds.x1, b.bounds.x1), std::max(a.bounds.y1, b.bounds.y1),
                    std::min(a.bounds.x2, b.bounds.x2), std::min(a.bounds.y2, b.bounds.y2)};
}

}  // namespace

// Grows only, so a smaller frame reuses the larger block. Old contents are not kept when it grows.
// On failure the old block is gone too and the size is 0, so the next call tries again.
uint8_t* FrameBuffer::Reserve(size_t bytes) noexcept {
    if (bytes > bytes_) {
        data_.reset(new (std::nothrow) uint8_t[bytes]);
        bytes_ = data_ ? bytes : 0;
    }
    return data_.get();
}

// Images that share no pixels count as success, with nothing written.
OfxStatus CopyImage(const HostImage& source, const HostImage& output) noexcept {
    if (!Compatible(source, output)) return kOfxStatErrImageFormat;
    const OfxRectI area = Shared(source, output);
    if (area.x2 > area.x1 && area.y2 > area.y1) CopyRows(source, output, area);
    return kOfxStatOK;
}

OfxStatus ClearImage(const HostImage& image) noexcept {
    if (!image.data || BytesPerPixel(image.depth) == 0 || (image.channels != 3 && image.channels != 4))
        return kOfxStatErrImageFormat;
    const OfxRectI& b = image.bounds;
    if (b.x2 <= b.x1 || b.y2 <= b.y1) return kOfxStatOK;
    const Rows rows(image, b);
    const size_t row = static_cast<size_t>(b.x2 - b.x1) * SampleBytes(image.depth) * image.channels;
    // All bytes zero is also 0.0 for float samples. Only the pixels are written, not any padding
    // between rows.
    for (int r = 0; r < b.y2 - b.y1; ++r) std::memset(rows[r], 0, row);
    return kOfxStatOK;
}

OfxStatus RenderImage(FrameStage& stage, const HostImage& source, const HostImage& output, bool premultiplied,
                      const EffectSettings& settings) noexcept {
    if (!Compatible(source, output)) return kOfxStatErrImageFormat;
    const OfxRectI area = Shared(source, output);
    const int width = area.x2 - area.x1, height = area.y2 - area.y1;
    // Output pixels the source does not hold are transparent black.
    const OfxRectI& o = output.bounds;
    // The whole output is cleared first and the shared part written over it later, so the rest
    // stays transparent black on the failure paths as well.
    if (width <= 0 || height <= 0 || area.x1 != o.x1 || area.y1 != o.y1 || area.x2 != o.x2 || area.y2 != o.y2)
        ClearImage(output);
    if (width <= 0 || height <= 0) return kOfxStatOK;
    if (width > kMaxSide || height > kMaxSide) {
        CopyRows(source, output, area);
        return kOfxStatFailed;
    }
    const PixelDepth depth = source.depth;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    // The packed frame has four samples a pixel even for RGB images: 1920 by 1080 at byte depth
    // takes 8,294,400 bytes.
    const size_t bytes = pixels * static_cast<size_t>(BytesPerPixel(depth));
    // RGB has no alpha to divide by, so the flag counts only for RGBA. A premultiplied source is
    // always gathered, since the conversion rewrites the samples and must not touch the host's
    // source image.
    const bool straight = !premultiplied || source.channels == 3;

    // The packed frames: the host's own memory where it already is one.
    uint8_t* in = straight ? PackedTopDown(source, area) : nullptr;
    // The output may be used directly even for premultiplied frames, as converting back in place
    // only changes memory that is to be written anyway.
    uint8_t* out = PackedTopDown(output, area);
    const bool gathered = !in, scattered = !out;
    if (gathered) in = stage.input.Reserve(bytes);
    if (scattered) out = stage.output.Reserve(bytes);
    if (!in || !out) {
        CopyRows(source, output, area);
        return kOfxStatErrMemory;
    }
    if (gathered) {
        AtDepth(depth, [&](auto t) {
            Gather(Rows(source, area), source.channels, width, height, reinterpret_cast<decltype(t)*>(in));
        });
        if (!straight) ChangeAlpha(depth, true, in, pixels);
    }
    // An empty text means success; any other is the reason for the failure.
    const std::string why = stage.renderer.Render(depth, in, out, width, height, settings);
    if (!why.empty()) {
        // The renderer left `out` a copy of `in`; the host's output gets the
        // source as it was.
        CopyRows(source, output, area);
        return kOfxStatFailed;
    }
    // Has to come before Scatter, which copies RGBA samples as they are.
    if (!straight) ChangeAlpha(depth, false, out, pixels);
    if (scattered) {
        AtDepth(depth, [&](auto t) {
            Scatter(reinterpret_cast<const decltype(t)*>(out), output.channels, width, height, Rows(output, area));
        });
    }
    return kOfxStatOK;
}

}  // namespace lunsen::adapters::ofx
