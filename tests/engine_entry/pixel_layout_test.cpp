// Frames laid out red, green, blue, alpha (PixelLayout::Rgba) come out with
// exactly the pixels of the same frames laid out alpha first, channel for
// channel: every depth, key mode, key tolerance and softness, odd sizes,
// one-pixel-wide and one-row frames, padded rows; and every instruction set's
// sweep fills the same map from either layout.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "engine/edge_sweep.h"
#include "recording_services.h"
#include "tests/engine_map/picture_map.h"

namespace lunsen::test {
namespace {

enum class Picture { Cel, Noise };

// Sample type and full value of a depth, on the engine's scale.
template <PixelDepth D>
struct Samples;
template <>
struct Samples<PixelDepth::Bits8> {
    using T = uint8_t;
    static T From8(uint8_t v, uint32_t) { return v; }
    static T Special(uint32_t r) { return static_cast<T>(r); }
};
template <>
struct Samples<PixelDepth::Bits16> {
    using T = uint16_t;
    // Noise in the low bits, so 16-bit frames are not 8-bit ones scaled.
    static T From8(uint8_t v, uint32_t r) { return static_cast<T>(v * 32768 / 255 - (v > 0 ? r % 3 : 0)); }
    static T Special(uint32_t r) { return static_cast<T>(r % 32769); }
};
template <>
struct Samples<PixelDepth::Float32> {
    using T = float;
    static T From8(uint8_t v, uint32_t) { return static_cast<float>(v) / 255.0f; }
    // Values a float frame may hold besides 0..1: over-range, negative,
    // negative zero, NaN.
    static T Special(uint32_t r) {
        const float values[] = {1.5f, -0.25f, -0.0f, std::numeric_limits<float>::quiet_NaN(), 0.5f};
        return values[r % 5];
    }
};

// The ARGB channels (alpha, red, green, blue) of pixel (x, y) of a picture,
// on the 8-bit scale: flat regions in a few colours, the key colour (pure
// green) among them, with aliased discs and a one-pixel line; or noise,
// whose alpha is often 0 or full.
void Argb8(Picture picture, int x, int y, int w, int h, std::mt19937& rng, uint8_t argb[4]) {
    static const uint8_t inks[][4] = {{255, 255, 255, 255}, {255, 0, 255, 0}, {255, 255, 0, 0},
                                      {128, 0, 0, 255},     {0, 255, 255, 0}, {0, 9, 9, 9}};
    if (picture == Picture::Noise) {
        const uint32_t r = rng();
        argb[0] = r % 3 == 0 ? 0 : r % 3 == 1 ? 255 : static_cast<uint8_t>(r >> 8);
        for (int c = 1; c < 4; ++c) argb[c] = static_cast<uint8_t>(rng() % 4 == 0 ? 0 : rng());
        return;
    }
    int ink = (x / 5 + y / 4) % 2;
    const int cx[3] = {w / 3, w / 2, 2 * w / 3}, cy[3] = {h / 2, h / 3, 2 * h / 3};
    for (int i = 0; i < 3; ++i) {
        const int dx = x - cx[i], dy = y - cy[i], r = 1 + (w + h) / (5 + i);
        if (dx * dx + 2 * dy * dy < r * r) ink = 2 + i;
    }
    if (x == y || x == w - 1 - y / 2) ink = 5;  // thin lines, one of them transparent ink
    std::memcpy(argb, inks[ink], 4);
}

// A frame of depth D in both layouts (the same pixels), rows padded.
template <PixelDepth D>
struct FramePair {
    using T = typename Samples<D>::T;
    MemoryFrame argb, rgba;

    FramePair(Picture picture, int w, int h, uint32_t seed)
        : argb(D, w, h, 3 * sizeof(T)), rgba(D, w, h, 5 * sizeof(T)) {
        std::mt19937 rng(seed);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                uint8_t v[4];
                Argb8(picture, x, y, w, h, rng, v);
                T s[4];
                for (int c = 0; c < 4; ++c) {
                    const uint32_t r = rng();
                    s[c] = picture == Picture::Noise && r % 41 == 0 ? Samples<D>::Special(r >> 8)
                                                                    : Samples<D>::From8(v[c], r >> 8);
                }
                Put(argb, x, y, s);
                const T reordered[4] = {s[1], s[2], s[3], s[0]};
                Put(rgba, x, y, reordered);
            }
        }
    }
    static void Put(MemoryFrame& f, int x, int y, const T s[4]) {
        std::memcpy(f.Row(y) + static_cast<size_t>(x) * 4 * sizeof(T), s, 4 * sizeof(T));
    }
};

// The pixels of an RGBA frame in ARGB order (padding left out).
template <class T>
std::vector<uint8_t> AsArgb(const MemoryFrame& rgba) {
    std::vector<uint8_t> bytes = rgba.Pixels();
    for (size_t i = 0; i < bytes.size(); i += 4 * sizeof(T)) {
        T s[4];
        std::memcpy(s, &bytes[i], sizeof s);
        const T argb[4] = {s[3], s[0], s[1], s[2]};
        std::memcpy(&bytes[i], argb, sizeof argb);
    }
    return bytes;
}

FrameView WithLayout(FrameView view, PixelLayout layout) {
    view.layout = layout;
    return view;
}

struct Size {
    int w, h;
};
const Size kSizes[] = {{1, 1}, {1, 9}, {9, 1}, {2, 2}, {37, 23}, {67, 5}, {130, 33}};

template <PixelDepth D>
void ExpectSamePixelsInBothLayouts() {
    using T = typename Samples<D>::T;
    uint32_t seed = 1;
    for (const Picture picture : {Picture::Cel, Picture::Noise}) {
        for (const Size size : kSizes) {
            const FramePair<D> in(picture, size.w, size.h, seed++);
            for (const KeyMode mode : {KeyMode::None, KeyMode::Key, KeyMode::Inverted}) {
                for (const int keyThreshold : {0, 40}) {
                    for (const int softness : {0, 70, 100}) {
                        SCOPED_TRACE(testing::Message()
                                     << "depth " << static_cast<int>(D)
                                     << (picture == Picture::Cel ? " cel " : " noise ") << size.w << "x" << size.h
                                     << " key mode " << static_cast<int>(mode) << " key threshold " << keyThreshold
                                     << " softness " << softness);
                        const EffectSettings s{10, softness, softness == 100 ? 40 : 0, 0, 255, 0, keyThreshold, mode};
                        FramePair<D> out(Picture::Cel, size.w, size.h, 99);  // any starting bytes
                        FramePair<D> source = in;
                        RecordingServices argbHost, rgbaHost;
                        ASSERT_EQ(RenderFrame(source.argb.View(), out.argb.View(), s, argbHost), kRenderDone);
                        ASSERT_EQ(RenderFrame(WithLayout(source.rgba.View(), PixelLayout::Rgba),
                                              WithLayout(out.rgba.View(), PixelLayout::Rgba), s, rgbaHost),
                                  kRenderDone);
                        EXPECT_EQ(AsArgb<T>(out.rgba), out.argb.Pixels());
                        EXPECT_EQ(rgbaHost.calls, argbHost.calls);
                        EXPECT_EQ(source.rgba.bytes, in.rgba.bytes);  // the input is only read
                    }
                }
            }
        }
    }
}

TEST(PixelLayout, RgbaFramesGiveTheArgbPixelsAtEveryDepth) {
    ExpectSamePixelsInBothLayouts<PixelDepth::Bits8>();
    ExpectSamePixelsInBothLayouts<PixelDepth::Bits16>();
    ExpectSamePixelsInBothLayouts<PixelDepth::Float32>();
}

// Each instruction set's sweep reads the RGBA frame into the map the
// portable sweep makes of the ARGB one (the whole-frame tests above only run
// the widest set this processor has).
template <PixelDepth D, class ArgbPixel, class RgbaPixel>
void ExpectSameMapsInBothLayouts(SweepThreshold<ArgbPixel> threshold) {
    uint32_t seed = 50;
    for (const Picture picture : {Picture::Cel, Picture::Noise}) {
        for (const Size size : kSizes) {
            SCOPED_TRACE(testing::Message() << "depth " << static_cast<int>(D) << " " << size.w << "x" << size.h);
            FramePair<D> frames(picture, size.w, size.h, seed++);
            TestMap reference(size.w, size.h);
            SweepEdgeMap(WorldView<ArgbPixel>(frames.argb.View()), threshold, reference.Map(), SweepIsa::Portable);
            for (const SweepIsa isa : {SweepIsa::Portable, SweepIsa::Sse2, SweepIsa::Avx2}) {
                TestMap map(size.w, size.h);
                SweepEdgeMap(WorldView<RgbaPixel>(frames.rgba.View()), threshold, map.Map(), isa);
                EXPECT_EQ(map.Storage(), reference.Storage()) << "instruction set " << static_cast<int>(isa);
            }
        }
    }
}

TEST(PixelLayout, EverySweepFillsTheSameMapFromEitherLayout) {
    ExpectSameMapsInBothLayouts<PixelDepth::Bits8, PF_Pixel, RgbaPixel8>(10);
    ExpectSameMapsInBothLayouts<PixelDepth::Bits16, PF_Pixel16, RgbaPixel16>(1285);
    ExpectSameMapsInBothLayouts<PixelDepth::Float32, PF_PixelFloat, RgbaPixelFloat>(10.0f / 255.0f);
}

// Frames of two layouts, or of a layout the engine does not know, are
// refused before any host call, nothing written.
TEST(PixelLayout, MixedOrUnknownLayoutsAreRefused) {
    MemoryFrame in(PixelDepth::Bits8, 4, 3), out(PixelDepth::Bits8, 4, 3);
    const std::vector<uint8_t> untouched = out.bytes;
    const EffectSettings s{10, 70, 0, 0, 255, 0, 0, KeyMode::None};
    const PixelLayout unknown = static_cast<PixelLayout>(2);
    const struct {
        PixelLayout in, out;
    } cases[] = {{PixelLayout::Argb, PixelLayout::Rgba}, {PixelLayout::Rgba, PixelLayout::Argb}, {unknown, unknown}};
    for (const auto& c : cases) {
        RecordingServices host;
        EXPECT_EQ(RenderFrame(WithLayout(in.View(), c.in), WithLayout(out.View(), c.out), s, host),
                  kRenderUnusableFrame);
        EXPECT_TRUE(host.calls.empty());
        EXPECT_EQ(out.bytes, untouched);
    }
}

}  // namespace
}  // namespace lunsen::test
