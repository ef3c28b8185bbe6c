// Blend ramps: the weight that falls off pixel by pixel along a run or a
// staircase, shaped by the bias curve. Integer ramps count in fractions of
// 0xffff, float ramps in fractions of 1.0; both share BiasCurve.
//
//   weight
//   scale |'.
//         |   '.       each pixel takes the ramp's value at its middle;
//         |     '.     the last one the area of the triangle left over
//       0 +--------'-> pixels from the step
//          <drop>
#pragma once
#include <algorithm>
#include <cstdint>

namespace lunsen {

// For k > 0 the curve lies below the line (harder edges; k = 100 gives t^3),
// for k < 0 it is the mirror image. 0 and 1 stay fixed. Single precision.
inline float BiasCurve(float t, int32_t k) {
    if (k > 0) return (t * t * t * static_cast<float>(k) + static_cast<float>(100 - k) * t) / 100.0f;
    const float u = 1.0f - t;
    return 1.0f - (u * u * u * static_cast<float>(-k) + static_cast<float>(100 + k) * u) / 100.0f;
}

struct Ramp {
    bool done;
    int32_t scale;      // the starting weight, also the normaliser of the bias
    int32_t remaining;  // weight left at the near edge of the next pixel
    int32_t drop;       // weight lost per pixel
    int32_t bias;       // 0: linear
};

struct FloatRamp {
    bool done;
    float scale;
    float remaining;
    float drop;
    int32_t bias;
};

// The divisor of a ramp's drop, softness (at least 1) times a length in pixels.
// Formed in 64 bits: no length in a frame makes it overflow there.
inline int64_t DropDivisor(int32_t softness, int32_t pixels) {
    return static_cast<int64_t>(std::max(softness, 1)) * pixels;
}

// 3276700 is 32767 * 100: a ramp of softness J falls from 0x7fff to zero over
// (n + 1) * J / 100 pixels.
// Every divisor a frame makes fits in 32 bits, where the division is cheaper;
// the quotient is the same.
inline int32_t IntegerDrop(int32_t softness, int32_t pixels) {
    const int64_t divisor = DropDivisor(softness, pixels);
    if (static_cast<uint64_t>(divisor) <= UINT32_MAX) {
        return static_cast<int32_t>(3276700u / static_cast<uint32_t>(divisor));
    }
    return static_cast<int32_t>(3276700 / divisor);
}
inline float FloatDrop(int32_t softness, int32_t pixels) {
    return 50.0f / static_cast<float>(DropDivisor(softness, pixels));
}

// A step run of length n with step softness J: from one half to zero.
inline Ramp HalfRamp(int32_t J, int32_t n, int32_t bias) {
    return Ramp{false, 0x7fff, 0x7fff, IntegerDrop(J, n + 1), bias};
}
inline FloatRamp FloatHalfRamp(int32_t J, int32_t n, int32_t bias) {
    return FloatRamp{false, 0.5f, 0.5f, FloatDrop(J, n + 1), bias};
}

// A thin line of compressed length n: from full weight at the tip, with the
// drop doubled (the quotient, not the dividend) so it ends as soon as a half
// ramp of softness S would.
inline Ramp FullRamp(int32_t S, int32_t n, int32_t thinBias) {
    return Ramp{false, 0xffff, 0xffff, 2 * IntegerDrop(S, n + 1), thinBias};
}
inline FloatRamp FloatFullRamp(int32_t S, int32_t n, int32_t thinBias) {
    return FloatRamp{false, 1.0f, 1.0f, 2.0f * FloatDrop(S, n + 1), thinBias};
}

// A diagonal walker's ramp from `start` (one third, or one half for the
// self-restore weight); both of a walker's ramps share one drop over its n moves.
inline Ramp DiagonalRamp(int32_t start, int32_t drop, int32_t bias) { return Ramp{false, start, start, drop, bias}; }
inline FloatRamp DiagonalRamp(float start, float drop, int32_t bias) {
    return FloatRamp{false, start, start, drop, bias};
}

// The weight of the next pixel before the bias curve: the linear ramp. A
// drop of 0 (a run too long for the integer drop) keeps the starting weight
// to the image border and never divides.
inline int32_t NextLinearWeight(Ramp& r) {
    int32_t w = r.remaining;
    r.remaining = w - r.drop;
    if (r.remaining > 0) {
        w -= r.drop >> 1;  // the ramp's value at the middle of the pixel
    } else {
        r.done = true;
        // The area of the triangle left; w * w exceeds int32 for w > 46340.
        // Every ramp starts at 0xffff or below and drops by at most
        // 2 * 3276700 a pixel, so square and divisor fit in 32 unsigned bits,
        // where the division is cheaper.
        if (w > 0 && w <= 0xffff && r.drop > 0 && r.drop <= 0x7fffffff / 2) {
            const auto u = static_cast<uint32_t>(w);
            w = static_cast<int32_t>(u * u / (2u * static_cast<uint32_t>(r.drop)));
        } else {
            w = static_cast<int32_t>(static_cast<int64_t>(w) * w / (2 * static_cast<int64_t>(r.drop)));
        }
    }
    return w;
}
inline float NextLinearWeight(FloatRamp& r) {
    const float w = r.remaining;
    r.remaining = w - r.drop;
    if (r.remaining > 0.0f) return w - 0.5f * r.drop;
    r.done = true;
    return w * w / (2.0f * r.drop);
}

// The weight of the next pixel, shaped by the bias curve.
inline int32_t NextWeight(Ramp& r) {
    const int32_t w = NextLinearWeight(r);
    if (r.bias == 0) return w;
    const float scale = static_cast<float>(r.scale);
    return static_cast<int32_t>(BiasCurve(static_cast<float>(w) / scale, r.bias) * scale);
}
inline float NextWeight(FloatRamp& r) {
    const float w = NextLinearWeight(r);
    if (r.bias == 0) return w;
    return BiasCurve(w / r.scale, r.bias) * r.scale;
}

// Calls blend(k, weight) for pixels k = 0, 1, ... of the ramp, at most
// `count` of them, until the ramp ends: the weights NextWeight gives, with
// the bias tested once per ramp rather than at every pixel (most frames
// have none, and their loop then holds no float code).
template <class RampT, class Blend>
inline void ForEachWeight(RampT ramp, int32_t count, Blend&& blend) {
    if (ramp.bias == 0) {
        for (int32_t k = 0; k < count; ++k) {
            blend(k, NextLinearWeight(ramp));
            if (ramp.done) return;
        }
    } else {
        for (int32_t k = 0; k < count; ++k) {
            blend(k, NextWeight(ramp));
            if (ramp.done) return;
        }
    }
}

}  // namespace lunsen
