// Pixel operations of float frames ("ae32"): four single-precision floats
// alpha, red, green, blue, nominally 0..1, read and mixed as they are (never
// rounded or clamped). Weights are the integer weights as fractions of 1.0.
// Takes the pixel record of the frames' layout, as Pixel8Of does.
#pragma once
#include <cmath>
#include <cstdint>

#include "engine/blend.h"
#include "engine/ramps.h"
#include "engine/rgba_pixel.h"
#include "sdk/pf_world.h"

namespace lunsen {

template <class P>
struct PixelFloatOf {
    using Pixel = P;
    using Weight = float;
    using Ramp = FloatRamp;
    using Threshold = float;

    static constexpr Weight kHalf = 0.5f;
    static constexpr Weight kThird = 1.0f / 3.0f;  // 0.33333334, the float nearest 1/3
    static constexpr Weight kSelfRestore = 0.5f;
    static constexpr Weight kThreeQuarters = 0.75f;
    static constexpr Weight kSixth = 1.0f / 6.0f;  // 0.16666667

    static Threshold ScaleSetting(int32_t v) { return static_cast<float>(v) / 255.0f; }

    // 0.5 / 5, that is 0.1, from Softness 70 on.
    static Weight TipWeight(int32_t S) {
        constexpr float kTip = 0.5f / 5.0f;
        if (S >= 70) return kTip;
        return (1.0f - static_cast<float>(70 - S) / 70.0f) * kTip;
    }
    static Weight HalfSoftWeight(int32_t S) { return (static_cast<float>(S) * 0.5f) / 200.0f; }

    static Ramp HalfRamp(int32_t J, int32_t n, int32_t bias) { return FloatHalfRamp(J, n, bias); }
    static Ramp FullRamp(int32_t S, int32_t n, int32_t thinBias) { return FloatFullRamp(S, n, thinBias); }
    static Weight WalkerDrop(int32_t S, int32_t n) { return FloatDrop(S, n); }

    static void Blend(Pixel& d, const Pixel& s, Weight w) { BlendPixelFloat(d, s, w); }

    // The enclosed-pixel average in single precision, nothing rounded: each
    // neighbour weighs halfSoftWeight, the pixel itself 1.
    static void AverageEnclosed(Pixel& c, const Pixel* neighbours, int count, Weight hsw) {
        float Sa = 0.0f, Sr = 0.0f, Sg = 0.0f, Sb = 0.0f, n = 0.0f;
        for (int i = 0; i < count; ++i) {
            const Pixel& p = neighbours[i];
            const float u = hsw * p.alpha;
            Sa += u;
            Sr += u * p.red;
            Sg += u * p.green;
            Sb += u * p.blue;
            n += hsw;
        }
        if (n == 0.0f) return;
        const float a = 1.0f * c.alpha;
        Sa += a;
        c.alpha = Sa / (n + 1.0f);
        if (Sa != 0.0f) {
            c.red = (Sr + a * c.red) / Sa;
            c.green = (Sg + a * c.green) / Sa;
            c.blue = (Sb + a * c.blue) / Sa;
        }
    }

    struct Key {
        Pixel colour;
        Threshold threshold;
    };
    static Key MakeKey(int32_t r, int32_t g, int32_t b, int32_t threshold) {
        const auto channel = [](int32_t v) { return ScaleSetting(v & 0xff); };
        Key k{Pixel{}, ScaleSetting(threshold)};
        k.colour.red = channel(r);
        k.colour.green = channel(g);
        k.colour.blue = channel(b);
        return k;
    }
    // |dr| + |dg| + |db|, for reading; the key test itself subtracts from the
    // threshold in order, as below.
    static float KeyDistance(const Pixel& p, const Key& k) {
        return std::fabs(p.red - k.colour.red) + std::fabs(p.green - k.colour.green) +
               std::fabs(p.blue - k.colour.blue);
    }
    // KT - |dr| - |dg| - |db| not below 0. The comparison is ordered, so a
    // NaN anywhere counts as the key colour.
    static bool IsKeyColor(const Pixel& p, const Key& k) {
        float rest = k.threshold - std::fabs(p.red - k.colour.red);
        rest -= std::fabs(p.green - k.colour.green);
        rest -= std::fabs(p.blue - k.colour.blue);
        return !(rest < 0.0f);
    }
    static void ClearAlpha(Pixel& p) { p.alpha = 0.0f; }
};

using PixelFloat = PixelFloatOf<PF_PixelFloat>;
using RgbaPixelFloatTraits = PixelFloatOf<RgbaPixelFloat>;

}  // namespace lunsen
