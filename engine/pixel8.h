// Pixel operations of 8-bit frames ("argb"): four bytes alpha, red, green,
// blue, 0..255, not premultiplied. Weights are int32 fractions of 0xffff.
// The pipeline reads everything depth-specific through this struct, which
// takes the pixel record of the frames' layout (PF_Pixel, or RgbaPixel8 for
// red, green, blue, alpha): the operations read channels by name only.
#pragma once
#include <cstdint>

#include "engine/blend.h"
#include "engine/pixels_differ.h"
#include "engine/ramps.h"
#include "engine/rgba_pixel.h"
#include "sdk/pf_world.h"

namespace lunsen {

template <class P>
struct Pixel8Of {
    using Pixel = P;
    using Weight = int32_t;
    using Ramp = lunsen::Ramp;
    using Threshold = int32_t;  // ColorThreshold and ColorkeyThreshold on this scale

    // Fixed weights (0xffff is one).
    static constexpr Weight kHalf = 0x7fff;           // corner restores
    static constexpr Weight kThird = 21844;           // first ramp of every diagonal walker
    static constexpr Weight kSelfRestore = 0x7fff;    // 21844 + 10923: the two-pixel walkers' second ramp
    static constexpr Weight kThreeQuarters = 0xbfff;  // StepCornerRestore
    static constexpr Weight kSixth = 10922;           // EdgeEndBlend

    // Colour settings are given on the 8-bit scale already.
    static Threshold ScaleSetting(int32_t v) { return v; }

    // 6553 (one tenth) from Softness 70 on, less below, in single precision.
    static Weight TipWeight(int32_t S) {
        if (S >= 70) return 6553;
        return static_cast<Weight>((1.0f - static_cast<float>(70 - S) / 70.0f) * 6553.0f);
    }
    // Each neighbour's weight in AverageEnclosedPixel, 0..16383 for S <= 100.
    static Weight HalfSoftWeight(int32_t S) { return static_cast<Weight>(static_cast<int64_t>(S) * 0x7fff / 200); }

    static Ramp HalfRamp(int32_t J, int32_t n, int32_t bias) { return lunsen::HalfRamp(J, n, bias); }
    static Ramp FullRamp(int32_t S, int32_t n, int32_t thinBias) { return lunsen::FullRamp(S, n, thinBias); }
    static Weight WalkerDrop(int32_t S, int32_t n) { return IntegerDrop(S, n); }

    static void Blend(Pixel& d, const Pixel& s, Weight w) { BlendIntegerPixel<int32_t>(d, s, w); }

    // The enclosed-pixel average over `count` neighbours (read from the input)
    // and the pixel itself `c` (from the output), in int32 fixed point:
    //   alpha = (A + M / 2) / M, colour = (C + d / 2) / d with d = A >> 16,
    // where each neighbour weighs halfSoftWeight and the pixel 0xffff.
    static void AverageEnclosed(Pixel& c, const Pixel* neighbours, int count, Weight hsw) {
        int32_t M = 0, A = 0, Cr = 0, Cg = 0, Cb = 0;
        for (int i = 0; i < count; ++i) {
            const Pixel& p = neighbours[i];
            M += hsw;
            const int32_t t = p.alpha * hsw;
            A += t;
            const int32_t h = t >> 16;
            Cr += p.red * h;
            Cg += p.green * h;
            Cb += p.blue * h;
        }
        if (M <= 0) return;
        const int32_t t = c.alpha * 0xffff;
        M += 0xffff;
        A += t;
        const int32_t h = t >> 16;
        Cr += c.red * h;
        Cg += c.green * h;
        Cb += c.blue * h;
        c.alpha = static_cast<A_u_char>((A + (M >> 1)) / M);
        const int32_t d = A >> 16;
        if (d != 0) {
            c.red = static_cast<A_u_char>((Cr + (d >> 1)) / d);
            c.green = static_cast<A_u_char>((Cg + (d >> 1)) / d);
            c.blue = static_cast<A_u_char>((Cb + (d >> 1)) / d);
        }
    }

    // The key colour as a pixel of this depth; its alpha slot is ignored.
    struct Key {
        Pixel colour;
        Threshold threshold;
    };
    static Key MakeKey(int32_t r, int32_t g, int32_t b, int32_t threshold) {
        Key k{Pixel{}, threshold};
        k.colour.red = static_cast<A_u_char>(r & 0xff);
        k.colour.green = static_cast<A_u_char>(g & 0xff);
        k.colour.blue = static_cast<A_u_char>(b & 0xff);
        return k;
    }
    // |dr| + |dg| + |db| from the difference table; alpha takes no part.
    static int32_t KeyDistance(const Pixel& p, const Key& k) {
        return kDifferenceTable[p.red - k.colour.red + 255] + kDifferenceTable[p.green - k.colour.green + 255] +
               kDifferenceTable[p.blue - k.colour.blue + 255];
    }
    static bool IsKeyColor(const Pixel& p, const Key& k) { return KeyDistance(p, k) <= k.threshold; }
    static void ClearAlpha(Pixel& p) { p.alpha = 0; }
};

using Pixel8 = Pixel8Of<PF_Pixel>;
using RgbaPixel8Traits = Pixel8Of<RgbaPixel8>;

}  // namespace lunsen
