#include "adapters/rgba_render.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "adapters/effect_controls.h"

namespace lunsen::adapters {

namespace {

// SampleToHost16 in a form the compiler turns into vector code, where the
// division by 65535 stays one division a sample: (v * 32768 + 32767) / 65535
// is (v + 1) / 2 plus (v - 1) / 131070, a fraction that never carries to the
// next integer, so the two agree for every sample (checked here).
constexpr uint16_t HalfUp(uint16_t v) { return static_cast<uint16_t>((static_cast<uint32_t>(v) + 1u) >> 1); }
constexpr bool HalfUpIsSampleToHost16() {
    for (uint32_t v = 0; v <= 0xffff; ++v) {
        if (HalfUp(static_cast<uint16_t>(v)) != SampleToHost16(static_cast<uint16_t>(v))) return false;
    }
    return true;
}
static_assert(HalfUpIsSampleToHost16());

// The open hosts' 16-bit samples to the engine's scale: into `to` and, when
// `copy` is not null, into `copy` as well (the output's starting copy, so it
// costs no pass of its own). `copy` may be `from` itself (frames rendered in
// place): each sample is read before it is written.
void ToEngine16(const uint16_t* from, uint16_t* __restrict to, uint16_t* copy, size_t samples) {
    if (!copy) {
        for (size_t i = 0; i < samples; ++i) to[i] = HalfUp(from[i]);
        return;
    }
    for (size_t i = 0; i < samples; ++i) {
        const uint16_t v = HalfUp(from[i]);
        to[i] = v;
        copy[i] = v;
    }
}

// The engine's 16-bit values back to the host's scale, in place (from
// `from` into `to` when they differ).
void ToHost16(const uint16_t* from, uint16_t* to, size_t samples) {
    for (size_t i = 0; i < samples; ++i) to[i] = HostToSample16(from[i]);
}

// The engine's host for a frame whose output already holds the copy of the
// input, written while the input was rescaled (or the frame rendered in
// place): the copy is done, the scratch world comes from memory.
class PrefilledOutputServices final : public FrameServices {
public:
    explicit PrefilledOutputServices(MemoryServices& memory) : memory_(memory) {}
    int32_t CopyFrame(const FrameView&, const FrameView&) override { return kRenderDone; }
    int32_t NewScratchWorld(int32_t width, int32_t height, ScratchWorld& world) override {
        return memory_.NewScratchWorld(width, height, world);
    }
    void DisposeScratchWorld(ScratchWorld& world) override { memory_.DisposeScratchWorld(world); }

private:
    MemoryServices& memory_;
};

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
    // The engine reads the host's frame as it is, in its own red, green,
    // blue, alpha layout. It needs an input of its own only when the frames
    // are one (it reads the input while writing the output) or its 16-bit
    // scale differs from the host's.
    const bool inPlace = in == out;
    const bool rescale = depth == PixelDepth::Bits16;
    const bool ownInput = inPlace || rescale;
    if (ownInput && bytes > inputBytes_) {
        input_.reset(new (std::nothrow) uint8_t[bytes]);
        inputBytes_ = input_ ? bytes : 0;
        if (!input_)
            return refuse("not enough memory for a " + std::to_string(width) + "x" + std::to_string(height) + " frame");
    }
    // Without a key the engine starts the output as the host's copy of the
    // input. 16-bit frames get it in the pass that rescales the input, and
    // frames rendered in place hold it already, so neither costs a pass of
    // its own; otherwise the memory host copies. With a key the engine
    // writes its own keyed copy.
    const bool rescaleIntoOutput = rescale && settings.keyMode == KeyMode::None;
    const bool prefill = inPlace || rescaleIntoOutput;
    const size_t samples = pixels * 4;
    if (rescale) {
        ToEngine16(static_cast<const uint16_t*>(in), reinterpret_cast<uint16_t*>(input_.get()),
                   rescaleIntoOutput ? static_cast<uint16_t*>(out) : nullptr, samples);
    } else if (inPlace) {
        std::memcpy(input_.get(), in, bytes);
    }
    const int32_t w = static_cast<int32_t>(width), h = static_cast<int32_t>(height);
    const int32_t rowbytes = w * BytesPerPixel(depth);
    void* const engineInput = ownInput ? input_.get() : const_cast<void*>(in);  // the engine only reads it
    const FrameView inView{depth, engineInput, rowbytes, w, h, PixelLayout::Rgba};
    const FrameView outView{depth, out, rowbytes, w, h, PixelLayout::Rgba};
    int32_t result = kRenderUnusableFrame;
    try {
        PrefilledOutputServices prefilled(host_);
        result = RenderFrame(inView, outView, settings, prefill ? static_cast<FrameServices&>(prefilled) : host_);
    } catch (...) {
        // The memory host throws nothing; the engine's own allocations might.
        result = kRenderOutOfMemory;
    }
    auto* const out16 = static_cast<uint16_t*>(out);
    if (result != kRenderDone) {
        // The output may be half written: put the input back (from the
        // engine's copy when the frames are one, which only 16-bit can move).
        if (inPlace) {
            if (rescale) {
                ToHost16(reinterpret_cast<const uint16_t*>(input_.get()), out16, samples);
            } else {
                std::memcpy(out, input_.get(), bytes);
            }
        }
        return refuse("the engine refused the frame (code " + std::to_string(result) + ")");
    }
    if (rescale) ToHost16(out16, out16, samples);
    return {};
}

}  // namespace lunsen::adapters
