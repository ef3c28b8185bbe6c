// The colour difference tests of the three pixel depths, as inline functors so
// the edge sweep expands them in place. Each reads two pixels and a threshold
// in the depth's own scale and answers whether the pixels differ.
//
// All three check bitwise equality first. That shortcut never changes an
// answer: equal pixels either are both transparent (never different) or hit
// the "all channels equal" rule. Putting it first makes flat areas cheap.
// Each takes either layout's pixel record of its depth (engine/rgba_pixel.h):
// channels are read by name, and the bitwise test does not care where they
// lie.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>

#include "sdk/pf_world.h"

namespace lunsen {

// Entry i is |i - 255|, so kDifferenceTable[a - b + 255] == |a - b| for bytes.
extern const int32_t kDifferenceTable[511];

// 8-bit: a transparent pixel counts as (0, 0, 0, 0); otherwise the sum of the
// four absolute channel differences, read from the table, must exceed T.
struct Differ8 {
    int32_t threshold;

    template <class Pixel>
    bool operator()(const Pixel& a, const Pixel& b) const {
        static_assert(sizeof(Pixel) == 4);
        uint32_t wa, wb;
        std::memcpy(&wa, &a, sizeof wa);
        std::memcpy(&wb, &b, sizeof wb);
        if (wa == wb) return false;
        if (a.alpha == 0) {
            if (b.alpha == 0) return false;
            return b.alpha + b.red + b.green + b.blue > threshold;
        }
        if (b.alpha == 0) return a.alpha + a.red + a.green + a.blue > threshold;
        const int32_t sum = kDifferenceTable[a.alpha - b.alpha + 255] + kDifferenceTable[a.red - b.red + 255] +
                            kDifferenceTable[a.green - b.green + 255] + kDifferenceTable[a.blue - b.blue + 255];
        // "T - sum < 0", written as a comparison so no threshold can overflow.
        return sum > threshold;
    }
};

// 16-bit: the same rules on 16-bit channels, absolute differences computed
// without branches (channel values 0..65535 keep every sum inside int32).
struct Differ16 {
    int32_t threshold;

    static int32_t AbsDiff(int32_t a, int32_t b) {
        const int32_t d = a - b;
        const int32_t sign = d >> 31;
        return (d ^ sign) - sign;
    }

    template <class Pixel>
    bool operator()(const Pixel& a, const Pixel& b) const {
        static_assert(sizeof(Pixel) == 8);
        uint64_t wa, wb;
        std::memcpy(&wa, &a, sizeof wa);
        std::memcpy(&wb, &b, sizeof wb);
        if (wa == wb) return false;
        if (a.alpha == 0) {
            if (b.alpha == 0) return false;
            return b.alpha + b.red + b.green + b.blue > threshold;
        }
        if (b.alpha == 0) return a.alpha + a.red + a.green + a.blue > threshold;
        const int32_t sum =
            AbsDiff(a.alpha, b.alpha) + AbsDiff(a.red, b.red) + AbsDiff(a.green, b.green) + AbsDiff(a.blue, b.blue);
        return sum > threshold;
    }
};

// Float: channels are used as they are, negative and over-range included.
// Alpha is transparent when it compares equal to 0 (so +0 and -0). The sums
// and differences are formed in exactly this order, and every comparison is
// ordered, so a NaN anywhere in the expression means "not different".
struct DifferFloat {
    float threshold;

    template <class Pixel>
    static bool TransparentVs(const Pixel& p, float t) {
        // The signed channel sum, not a sum of magnitudes.
        return t - (p.green + p.red + p.blue + p.alpha) < 0.0f;
    }

    template <class Pixel>
    bool operator()(const Pixel& a, const Pixel& b) const {
        static_assert(sizeof(Pixel) == 16);
        if (std::memcmp(&a, &b, sizeof a) == 0) return false;
        if (a.alpha == 0.0f) {
            if (b.alpha == 0.0f) return false;
            return TransparentVs(b, threshold);
        }
        if (b.alpha == 0.0f) return TransparentVs(a, threshold);
        float rest = threshold - std::fabs(a.red - b.red);
        rest -= std::fabs(a.green - b.green);
        rest -= std::fabs(a.blue - b.blue);
        rest -= std::fabs(a.alpha - b.alpha);
        return rest < 0.0f;
    }
};

}  // namespace lunsen
