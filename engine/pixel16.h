// Pixel operations of 16-bit frames ("ae16"): four 16-bit words alpha, red,
// green, blue, 0..32768 (32768 is full). Weights are the 8-bit kernels' own
// int32 fractions of 0xffff; only the colour settings are rescaled. Takes
// the pixel record of the frames' layout, as Pixel8Of does.
#pragma once
#include <algorithm>
#include <cstdint>

#include "engine/blend.h"
#include "engine/pixel8.h"
#include "engine/ramps.h"
#include "engine/rgba_pixel.h"
#include "sdk/pf_world.h"

namespace lunsen {

template <class P>
struct Pixel16Of {
    using Pixel = P;
    using Weight = int32_t;
    using Ramp = lunsen::Ramp;
    using Threshold = int32_t;

    static constexpr Weight kHalf = Pixel8::kHalf;
    static constexpr Weight kThird = Pixel8::kThird;
    static constexpr Weight kSelfRestore = Pixel8::kSelfRestore;
    static constexpr Weight kThreeQuarters = Pixel8::kThreeQuarters;
    static constexpr Weight kSixth = Pixel8::kSixth;

    // v * 32768 / 255, truncating: 1 -> 128, 10 -> 1285, 255 -> 32768.
    static Threshold ScaleSetting(int32_t v) {
        // The product is formed in 64 bits because v * 32768 leaves int32 from v = 65536 on.
        const int64_t scaled = static_cast<int64_t>(v) * 32768 / 255;
        return static_cast<Threshold>(std::clamp<int64_t>(scaled, INT32_MIN, INT32_MAX));
    }

    static Weight TipWeight(int32_t S) { return Pixel8::TipWeight(S); }
    static Weight HalfSoftWeight(int32_t S) { return Pixel8::HalfSoftWeight(S); }
    static Ramp HalfRamp(int32_t J, int32_t n, int32_t bias) { return lunsen::HalfRamp(J, n, bias); }
    static Ramp FullRamp(int32_t S, int32_t n, int32_t thinBias) { return lunsen::FullRamp(S, n, thinBias); }
    static Weight WalkerDrop(int32_t S, int32_t n) { return IntegerDrop(S, n); }

    static void Blend(Pixel& d, const Pixel& s, Weight w) { BlendIntegerPixel<uint32_t>(d, s, w); }

    // The enclosed-pixel average in single precision: each neighbour weighs
    // w = halfSoftWeight / 65535 and the pixel itself 1; results truncate.
    static void AverageEnclosed(Pixel& c, const Pixel* neighbours, int count, Weight hsw) {
        const float w = static_cast<float>(hsw) / 65535.0f;
        float S = 0.0f, W = 0.0f, Cr = 0.0f, Cg = 0.0f, Cb = 0.0f;
        for (int i = 0; i < count; ++i) {
            const Pixel& p = neighbours[i];
            // Colour is summed weighted by alpha, so a transparent neighbour lowers the average
            // alpha without tinting the result.
            const float a = static_cast<float>(p.alpha) * w;
            S += a;
            W += w;
            Cr += static_cast<float>(p.red) * a;
            Cg += static_cast<float>(p.green) * a;
            Cb += static_cast<float>(p.blue) * a;
        }
        // Tested before the pixel's own weight is added: with no neighbours, or a weight of zero,
        // c stays untouched.
        if (!(W > 0.0f)) return;
        const float own = static_cast<float>(c.alpha);
        W += 1.0f;
        S += own;
        Cr += static_cast<float>(c.red) * own;
        Cg += static_cast<float>(c.green) * own;
        Cb += static_cast<float>(c.blue) * own;
        // Half the divisor is added so that truncation rounds to nearest. Four opaque neighbours
        // at hsw 13107 (w = 0.2) around a transparent pixel give S = 26214.4 and W = 1.8, so
        // 14563.56 becomes 14564.
        c.alpha = ToChannel((S + 0.5f * W) / W);
        // S is zero when every alpha involved is zero; the colour is then kept, avoiding a
        // division by zero.
        if (S != 0.0f) {
            c.red = ToChannel((Cr + 0.5f * S) / S);
            c.green = ToChannel((Cg + 0.5f * S) / S);
            c.blue = ToChannel((Cb + 0.5f * S) / S);
        }
    }

    struct Key {
        Pixel colour;
        Threshold threshold;
    };
    static Key MakeKey(int32_t r, int32_t g, int32_t b, int32_t threshold) {
        const auto channel = [](int32_t v) { return static_cast<A_u_short>(ScaleSetting(v & 0xff)); };
        Key k{Pixel{}, ScaleSetting(threshold)};
        k.colour.red = channel(r);
        k.colour.green = channel(g);
        k.colour.blue = channel(b);
        return k;
    }
    // |dr| + |dg| + |db| without branches.
    static int32_t AbsDiff(int32_t a, int32_t b) {
        const int32_t d = a - b;
        const int32_t sign = d >> 31;
        return (d ^ sign) - sign;
    }
    static int32_t KeyDistance(const Pixel& p, const Key& k) {
        return AbsDiff(p.red, k.colour.red) + AbsDiff(p.green, k.colour.green) + AbsDiff(p.blue, k.colour.blue);
    }
    static bool IsKeyColor(const Pixel& p, const Key& k) { return KeyDistance(p, k) <= k.threshold; }
    static void ClearAlpha(Pixel& p) { p.alpha = 0; }

private:
    // Truncation toward zero; the low 16 bits are stored.
    static A_u_short ToChannel(float v) { return static_cast<A_u_short>(static_cast<int32_t>(v)); }
};

using Pixel16 = Pixel16Of<PF_Pixel16>;
using RgbaPixel16Traits = Pixel16Of<RgbaPixel16>;

}  // namespace lunsen
