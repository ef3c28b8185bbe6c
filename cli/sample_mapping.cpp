/*
 * Copies pixels between interleaved file rasters and the host's pixel structs, and multiplies or
 * divides raster colour by alpha in place. The public overloads pick a template by sample type,
 * and HostSide gives that template its pixel struct, depth, full alpha and value maps. Both copy
 * directions check depth and size before they touch a pixel. The alpha functions work on the
 * raster alone, so they use the file's scale and belong before the copy to the host or after the
 * copy back.
 */
#include "cli/sample_mapping.h"

#include <algorithm>
#include <stdexcept>

#include "effect/alpha.h"

namespace lunsen::cli {

namespace {

// Per sample type: the host pixel and the two maps.
template <class T>
struct HostSide;
template <>
struct HostSide<uint8_t> {
    using Pixel = PF_Pixel8;
    static constexpr effect::PixelDepth kDepth = effect::PixelDepth::Bits8;
    static constexpr uint8_t kAlphaMax = 255;
    static uint8_t ToHost(uint8_t v) { return v; }
    static uint8_t ToFile(uint8_t h) { return h; }
};
template <>
struct HostSide<uint16_t> {
    using Pixel = PF_Pixel16;
    static constexpr effect::PixelDepth kDepth = effect::PixelDepth::Bits16;
    static constexpr uint16_t kAlphaMax = 32768;
    static uint16_t ToHost(uint16_t v) { return effect::SampleToHost16(v); }
    static uint16_t ToFile(uint16_t h) { return effect::HostToSample16(h); }
};
// Float values pass unclamped, so colours below 0 or above 1.0 survive both directions.
template <>
struct HostSide<float> {
    using Pixel = PF_PixelFloat;
    static constexpr effect::PixelDepth kDepth = effect::PixelDepth::Float32;
    static constexpr float kAlphaMax = 1.0f;
    static float ToHost(float v) { return v; }
    static float ToFile(float h) { return h; }
};

// The copy loops cast the world's rows to S::Pixel and run to the raster's bounds, so a mismatch
// would misread pixels or leave the buffer. It throws before anything is written.
template <class T>
void CheckMatch(const Raster<T>& raster, const hostrt::World& world) {
    if (world.depth() != HostSide<T>::kDepth || world.width() != raster.width || world.height() != raster.height)
        throw std::logic_error("raster and host world differ in depth or size");
}

template <class T>
void ToWorld(const Raster<T>& raster, hostrt::World& world) {
    using S = HostSide<T>;
    CheckMatch(raster, world);
    for (int y = 0; y < raster.height; ++y) {
        auto* out = reinterpret_cast<typename S::Pixel*>(world.row(y));
        for (int x = 0; x < raster.width; ++x) {
            const T* in = raster.pixel(x, y);
            out[x].red = S::ToHost(in[0]);
            out[x].green = S::ToHost(in[1]);
            out[x].blue = S::ToHost(in[2]);
            // kAlphaMax is already on the host's scale. Sent through ToHost, the 16-bit 32768
            // would come out at about half opacity.
            out[x].alpha = raster.hasAlpha() ? S::ToHost(in[3]) : S::kAlphaMax;
        }
    }
}

// The raster must arrive with its size and channels set, as nothing is allocated here.
template <class T>
void FromWorld(const hostrt::World& world, Raster<T>& raster) {
    using S = HostSide<T>;
    CheckMatch(raster, world);
    for (int y = 0; y < raster.height; ++y) {
        const auto* in = reinterpret_cast<const typename S::Pixel*>(world.row(y));
        for (int x = 0; x < raster.width; ++x) {
            T* out = raster.pixel(x, y);
            out[0] = S::ToFile(in[x].red);
            out[1] = S::ToFile(in[x].green);
            out[2] = S::ToFile(in[x].blue);
            // In a three-channel raster out[3] is the next pixel's red, or past the end after the
            // last pixel.
            if (raster.hasAlpha()) out[3] = S::ToFile(in[x].alpha);
        }
    }
}

}  // namespace

void RasterToWorld(const Raster<uint8_t>& raster, hostrt::World& world) { ToWorld(raster, world); }
void RasterToWorld(const Raster<uint16_t>& raster, hostrt::World& world) { ToWorld(raster, world); }
void RasterToWorld(const Raster<float>& raster, hostrt::World& world) { ToWorld(raster, world); }
void WorldToRaster(const hostrt::World& world, Raster<uint8_t>& raster) { FromWorld(world, raster); }
void WorldToRaster(const hostrt::World& world, Raster<uint16_t>& raster) { FromWorld(world, raster); }
void WorldToRaster(const hostrt::World& world, Raster<float>& raster) { FromWorld(world, raster); }

// Rasters without alpha have nothing to multiply or divide.
template <class T>
void PremultiplyRaster(Raster<T>& raster) {
    // With alpha a pixel is four samples, so 16 samples make 4 pixels.
    if (raster.hasAlpha()) effect::Premultiply(raster.samples.data(), raster.samples.size() / 4);
}
template <class T>
void UnpremultiplyRaster(Raster<T>& raster) {
    if (raster.hasAlpha()) effect::Unpremultiply(raster.samples.data(), raster.samples.size() / 4);
}

void Premultiply(Raster<uint8_t>& raster) { PremultiplyRaster(raster); }
void Premultiply(Raster<uint16_t>& raster) { PremultiplyRaster(raster); }
void Premultiply(Raster<float>& raster) { PremultiplyRaster(raster); }
// Integer rounding makes the round trip lossy: 8-bit colour 100 at alpha 3 premultiplies to 1 and
// comes back as 85.
void Unpremultiply(Raster<uint8_t>& raster) { UnpremultiplyRaster(raster); }
void Unpremultiply(Raster<uint16_t>& raster) { UnpremultiplyRaster(raster); }
void Unpremultiply(Raster<float>& raster) { UnpremultiplyRaster(raster); }

}  // namespace lunsen::cli
