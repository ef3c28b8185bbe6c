#include "adapters/rgba_render.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <new>

#include "adapters/effect_controls.h"

namespace lunsen::adapters {

namespace {

// Per sample type: the maps between a host sample and an engine value.
template <class T>
struct Scale;
template <>
struct Scale<uint8_t> {
    static uint8_t ToEngine(uint8_t v) { return v; }
    static uint8_t ToHost(uint8_t h) { return h; }
};
template <>
struct Scale<uint16_t> {
    static uint16_t ToEngine(uint16_t v) { return SampleToHost16(v); }
    static uint16_t ToHost(uint16_t h) { return HostToSample16(h); }
};
template <>
struct Scale<float> {
    static float ToEngine(float v) { return v; }
    static float ToHost(float h) { return h; }
};

// RGBA host samples to ARGB engine values, into `to` and, when `copy` is
// not null, into `copy` as well (the output's starting copy: 8-bit frames
// write it in the same pass, below). No two of the three overlap.
template <class T>
void ToEngine(const T* __restrict from, T* __restrict to, T* __restrict copy, size_t pixels) {
    for (size_t i = 0; i < pixels; ++i, from += 4, to += 4) {
        to[0] = Scale<T>::ToEngine(from[3]);
        to[1] = Scale<T>::ToEngine(from[0]);
        to[2] = Scale<T>::ToEngine(from[1]);
        to[3] = Scale<T>::ToEngine(from[2]);
    }
    if (copy) std::memcpy(copy, to - pixels * 4, pixels * 4 * sizeof(T));
}

// ARGB engine values to RGBA host samples, in place.
template <class T>
void ToHostInPlace(T* p, size_t pixels) {
    for (size_t i = 0; i < pixels; ++i, p += 4) {
        const T a = p[0], r = p[1], g = p[2], b = p[3];
        p[0] = Scale<T>::ToHost(r);
        p[1] = Scale<T>::ToHost(g);
        p[2] = Scale<T>::ToHost(b);
        p[3] = Scale<T>::ToHost(a);
    }
}

// 8-bit pixels as four-byte words: the reorder is a rotation by one byte,
// which the compiler turns into wide shuffles.
constexpr uint32_t RgbaToArgb(uint32_t v) {
    if constexpr (std::endian::native == std::endian::little) return std::rotl(v, 8);
    return std::rotr(v, 8);
}
constexpr uint32_t ArgbToRgba(uint32_t v) {
    if constexpr (std::endian::native == std::endian::little) return std::rotr(v, 8);
    return std::rotl(v, 8);
}

template <bool kCopy>
void RotateToEngine(const uint8_t* __restrict from, uint8_t* __restrict to, uint8_t* __restrict copy, size_t pixels) {
    for (size_t i = 0; i < pixels; ++i) {
        uint32_t v;
        std::memcpy(&v, from + i * 4, 4);
        v = RgbaToArgb(v);
        std::memcpy(to + i * 4, &v, 4);
        if constexpr (kCopy) std::memcpy(copy + i * 4, &v, 4);
    }
}

template <>
void ToEngine(const uint8_t* __restrict from, uint8_t* __restrict to, uint8_t* __restrict copy, size_t pixels) {
    if (copy) return RotateToEngine<true>(from, to, copy, pixels);
    RotateToEngine<false>(from, to, nullptr, pixels);
}

template <>
void ToHostInPlace(uint8_t* p, size_t pixels) {
    for (size_t i = 0; i < pixels; ++i) {
        uint32_t v;
        std::memcpy(&v, p + i * 4, 4);
        v = ArgbToRgba(v);
        std::memcpy(p + i * 4, &v, 4);
    }
}

// The engine's host for a frame whose output already holds the copy of the
// input, written while the input was reordered: the copy is done, the
// scratch world comes from memory.
class PrefilledOutputHost final : public FrameHost {
public:
    explicit PrefilledOutputHost(MemoryHost& memory) : memory_(memory) {}
    int32_t CopyFrame(const FrameView&, const FrameView&) override { return kRenderDone; }
    int32_t NewScratchWorld(int32_t width, int32_t height, ScratchWorld& world) override {
        return memory_.NewScratchWorld(width, height, world);
    }
    void DisposeScratchWorld(ScratchWorld& world) override { memory_.DisposeScratchWorld(world); }

private:
    MemoryHost& memory_;
};

template <class T>
void ToEngineAs(const void* from, void* to, void* copy, size_t pixels) {
    ToEngine(static_cast<const T*>(from), static_cast<T*>(to), static_cast<T*>(copy), pixels);
}

void ToEngineAt(PixelDepth depth, const void* from, void* to, void* copy, size_t pixels) {
    switch (depth) {
    case PixelDepth::Bits8: return ToEngineAs<uint8_t>(from, to, copy, pixels);
    case PixelDepth::Bits16: return ToEngineAs<uint16_t>(from, to, copy, pixels);
    case PixelDepth::Float32: return ToEngineAs<float>(from, to, copy, pixels);
    }
}

void ToHostAt(PixelDepth depth, void* p, size_t pixels) {
    switch (depth) {
    case PixelDepth::Bits8: return ToHostInPlace(static_cast<uint8_t*>(p), pixels);
    case PixelDepth::Bits16: return ToHostInPlace(static_cast<uint16_t*>(p), pixels);
    case PixelDepth::Float32: return ToHostInPlace(static_cast<float*>(p), pixels);
    }
}

// Pixels of a frame, or 0 when there are none or more than memory can count
// in bytes at the deepest depth.
size_t PixelCount(int64_t width, int64_t height) {
    if (width <= 0 || height <= 0) return 0;
    size_t pixels = 0;
    if (__builtin_mul_overflow(static_cast<uint64_t>(width), static_cast<uint64_t>(height), &pixels)) return 0;
    return pixels <= SIZE_MAX / 16 ? pixels : 0;
}

// Why a frame cannot be rendered, or empty.
std::string CheckFrame(PixelDepth depth, const void* in, const void* out, int64_t width, int64_t height) {
    if (BytesPerPixel(depth) == 0) return "unknown pixel depth";
    if (!in) return "no input frame";
    if (!out) return "no output frame";
    if (width <= 0 || height <= 0)
        return "frame size " + std::to_string(width) + "x" + std::to_string(height) + " has no pixels";
    if (width > kMaxSide || height > kMaxSide)
        return "frame size " + std::to_string(width) + "x" + std::to_string(height) + " is larger than " +
               std::to_string(kMaxSide) + "x" + std::to_string(kMaxSide);
    return {};
}

}  // namespace

std::string RgbaRenderer::PassThrough(PixelDepth depth, const void* in, void* out, int64_t width, int64_t height,
                                      std::string reason) noexcept {
    const size_t bytes = PixelCount(width, height) * static_cast<size_t>(BytesPerPixel(depth));
    if (in && out && in != out && bytes > 0) std::memcpy(out, in, bytes);
    return reason;
}

std::string RgbaRenderer::Render(PixelDepth depth, const void* in, void* out, int64_t width, int64_t height,
                                 const EffectSettings& settings) noexcept {
    auto refuse = [&](std::string reason) { return PassThrough(depth, in, out, width, height, std::move(reason)); };
    std::string why = CheckFrame(depth, in, out, width, height);
    if (why.empty()) why = CheckSettings(settings);
    if (!why.empty()) return refuse(std::move(why));

    const size_t pixels = PixelCount(width, height);
    const size_t bytes = pixels * static_cast<size_t>(BytesPerPixel(depth));
    if (bytes > inputBytes_) {
        input_.reset(new (std::nothrow) uint8_t[bytes]);
        inputBytes_ = input_ ? bytes : 0;
        if (!input_)
            return refuse("not enough memory for a " + std::to_string(width) + "x" + std::to_string(height) + " frame");
    }
    // Without a key the engine starts the output as the host's copy of the
    // input; written here in the pass that reorders the input (unless the
    // frames are one), it costs no pass of its own. With a key the engine
    // writes its own keyed copy.
    const bool prefill = settings.keyMode == KeyMode::None && in != out;
    ToEngineAt(depth, in, input_.get(), prefill ? out : nullptr, pixels);
    const int32_t w = static_cast<int32_t>(width), h = static_cast<int32_t>(height);
    const int32_t rowbytes = w * BytesPerPixel(depth);
    const FrameView inView{depth, input_.get(), rowbytes, w, h};
    const FrameView outView{depth, out, rowbytes, w, h};
    int32_t result = kRenderUnusableFrame;
    try {
        PrefilledOutputHost prefilled(host_);
        result = RenderFrame(inView, outView, settings, prefill ? static_cast<FrameHost&>(prefilled) : host_);
    } catch (...) {
        // The memory host throws nothing; the engine's own allocations might.
        result = kRenderOutOfMemory;
    }
    if (result != kRenderDone) {
        // The output may be half written: put the input back (from the
        // engine's copy when the frames are one, which only 16-bit can move).
        if (in == out) {
            std::memcpy(out, input_.get(), bytes);
            ToHostAt(depth, out, pixels);
        }
        return refuse("the engine refused the frame (code " + std::to_string(result) + ")");
    }
    ToHostAt(depth, out, pixels);
    return {};
}

}  // namespace lunsen::adapters
