// The blend operator of each depth: mixes a source colour into an output
// pixel in place, with a weight that is a fraction of 0xffff (integer depths)
// or of 1.0 (float). Reads only its two arguments.
//
// Alpha mixes linearly; colours mix in proportion to the alpha each side
// brings, so straight colours are mixed as if premultiplied. Four cases:
//   1. equal alpha: colours mix by the weight, alpha stays;
//   2. invisible source: only the destination's alpha fades;
//   3. invisible destination: it becomes the source, at alpha b * w;
//   4. otherwise: colour share e of the source from the two alpha shares.
#pragma once
#include <cstdint>

#include "sdk/pf_world.h"

namespace lunsen {

// Cases 1-4 on integer channels. `Arith` is the type every product and sum is
// formed in: int32 for 8-bit channels; uint32 for 16-bit ones, whose largest
// sum, 0xffff * 32768 + 0x8000, is exactly 2^31.
template <class Arith, class Pixel>
inline void BlendIntegerPixel(Pixel& d, const Pixel& s, int32_t weight) {
    using Channel = decltype(d.alpha);
    const Arith w = static_cast<Arith>(weight);
    const Arith v = static_cast<Arith>(0xffff - weight);
    const Arith a = d.alpha;
    const Arith b = s.alpha;
    const auto mix = [](Arith src, Arith dst, Arith ws, Arith wd) {
        return static_cast<Channel>((src * ws + dst * wd + 0x8000) >> 16);
    };
    if (a == b) {
        d.red = mix(s.red, d.red, w, v);
        d.green = mix(s.green, d.green, w, v);
        d.blue = mix(s.blue, d.blue, w, v);
    } else if (b == 0) {
        d.alpha = static_cast<Channel>((v * a + 0x8000) >> 16);
    } else if (a == 0) {
        d = s;
        d.alpha = static_cast<Channel>((b * w + 0x8000) >> 16);
    } else {
        const Arith p = v * a;  // what the destination keeps
        const Arith q = b * w;  // what the source brings
        // e = 65535 / (p / q + 1) + 0.5 in single precision, in this order. A
        // zero q (weight 0) would make p / q infinite and e 0.
        Arith e = 0;
        if (q != 0) {
            e = static_cast<Arith>(65535.0f / (static_cast<float>(p) / static_cast<float>(q) + 1.0f) + 0.5f);
        }
        const Arith ke = 0xffff - e;
        d.red = mix(s.red, d.red, e, ke);
        d.green = mix(s.green, d.green, e, ke);
        d.blue = mix(s.blue, d.blue, e, ke);
        d.alpha = static_cast<Channel>((q + p + 0x8000) >> 16);
    }
}

inline void BlendPixel(PF_Pixel& d, const PF_Pixel& s, int32_t w) { BlendIntegerPixel<int32_t>(d, s, w); }

// The stored channel is the low 16 bits of the shifted result.
inline void BlendPixel16(PF_Pixel16& d, const PF_Pixel16& s, int32_t w) { BlendIntegerPixel<uint32_t>(d, s, w); }

// The same cases without rounding, in single precision. Case 4 of the integer
// operator covers case 3 here: with a transparent destination c is 0 and
// k is 1. The one exception is c and s.alpha * w both 0 (a weight that
// underflowed to 0 over a transparent destination), where 0 / 0 would spread
// NaN through the colour; there k is 1, as the integer operator's transparent
// destination case has it.
// Any pixel record of float channels named alpha, red, green, blue.
template <class Pixel>
inline void BlendPixelFloat(Pixel& d, const Pixel& s, float w) {
    if (d.alpha == s.alpha) {
        d.red = w * s.red + (1.0f - w) * d.red;
        d.green = w * s.green + (1.0f - w) * d.green;
        d.blue = w * s.blue + (1.0f - w) * d.blue;
    } else if (s.alpha == 0.0f) {
        d.alpha = (1.0f - w) * d.alpha + s.alpha * w;
    } else {
        const float c = (1.0f - w) * d.alpha;
        const float q = s.alpha * w;
        const float k = (c == 0.0f && q == 0.0f) ? 1.0f : 1.0f / (c / q + 1.0f);
        d.red = k * s.red + (1.0f - k) * d.red;
        d.green = k * s.green + (1.0f - k) * d.green;
        d.blue = k * s.blue + (1.0f - k) * d.blue;
        d.alpha = w * s.alpha + c;
    }
}

}  // namespace lunsen
