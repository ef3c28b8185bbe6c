// The colour key: which pixels a keyed kernel removes (makes transparent),
// and the keyed copy that starts its output. Reads the key colour and
// tolerance of the job on the depth's own scale; never changes colour
// channels, only a removed pixel's alpha, and never writes the input.
//
// A keyed kernel is the plain kernel on the layer L' in which every removed
// pixel has alpha 0: the output starts as the keyed copy, and every colour a
// pass takes from the input goes through ApplyKey first.
#pragma once
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "engine/pixel8.h"
#include "engine/simd.h"
#if defined(LUNSEN_SIMD_SSE2)
#include <emmintrin.h>
#endif
#include "engine/render_frame.h"
#include "engine/world_view.h"

namespace lunsen {

// An 8-bit pixel (either layout) as one word, in its own byte order.
template <class Pixel>
constexpr uint32_t PixelWord(const Pixel& p) {
    return std::bit_cast<uint32_t>(p);
}
// The word's red, green and blue bytes.
template <class Pixel>
inline constexpr uint32_t kColourBits8 = ~kAlphaBits8<Pixel>;

// With ColorkeyThreshold 0 an 8-bit key colour is an exact match of red,
// green and blue (the distance is 0 only there): one masked compare
// replaces the distance.
template <class Pixel>
inline bool IsExactKeyColor(const Pixel& p, const typename Pixel8Of<Pixel>::Key& key) {
    return ((PixelWord(p) ^ PixelWord(key.colour)) & kColourBits8<Pixel>) == 0;
}

// The key rule of one kernel: nothing is removed without the key, the key
// colour with it, everything else when inverted.
template <class Px, KeyMode K>
struct KeyRule {
    using Pixel = typename Px::Pixel;
    typename Px::Key key{};

    bool IsRemoved(const Pixel& p) const {
        if constexpr (K == KeyMode::None) {
            return false;
        } else {
            bool match;
            if constexpr (std::is_same_v<Px, Pixel8Of<Pixel>>) {
                match = key.threshold == 0 ? IsExactKeyColor(p, key) : Px::IsKeyColor(p, key);
            } else {
                match = Px::IsKeyColor(p, key);
            }
            return K == KeyMode::Key ? match : !match;
        }
    }

    // The pixel as a pass may mix it in: alpha 0 when removed.
    Pixel ApplyKey(Pixel p) const {
        if (IsRemoved(p)) Px::ClearAlpha(p);
        return p;
    }
};

template <class Px, KeyMode K>
KeyRule<Px, K> MakeKeyRule(int32_t r, int32_t g, int32_t b, int32_t threshold) {
    return KeyRule<Px, K>{Px::MakeKey(r, g, b, threshold)};
}

template <class Pixel>
inline bool SameBits(const Pixel& a, const Pixel& b) {
    return std::memcmp(&a, &b, sizeof(Pixel)) == 0;
}

// output(x, y) = ApplyKey(input(x, y)) for rows yBegin .. yEnd - 1 (the
// whole frame by default), each world with its own rowbytes. The key test runs for the first pixel of each
// row and then only when a pixel differs, in any bit, from the one it last
// ran for.
template <class Px, KeyMode K>
void KeyedCopy(const WorldView<typename Px::Pixel>& input, const WorldView<typename Px::Pixel>& output,
               const KeyRule<Px, K>& rule, int32_t yBegin = 0, int32_t yEnd = INT32_MAX) {
    using Pixel = typename Px::Pixel;
    for (int32_t y = yBegin; y < std::min(yEnd, input.height); ++y) {
        const Pixel* src = input.Row(y);
        Pixel* dst = output.Row(y);
        Pixel tested = src[0];
        bool removed = rule.IsRemoved(tested);
        for (int32_t x = 0; x < input.width; ++x) {
            const Pixel p = src[x];
            if (!SameBits(p, tested)) {
                tested = p;
                removed = rule.IsRemoved(p);
            }
            dst[x] = p;
            if (removed) Px::ClearAlpha(dst[x]);
        }
    }
}

// 8-bit frames with ColorkeyThreshold 0: the key colour is an exact match of
// red, green and blue, so one masked 32-bit compare per pixel replaces the
// distance. Both sides are packed in the pixel's own byte order (either
// layout), alpha 0.
template <KeyMode K, class Pixel>
void KeyedCopyExact8(const WorldView<Pixel>& input, const WorldView<Pixel>& output,
                     const typename Pixel8Of<Pixel>::Key& key, int32_t yBegin = 0, int32_t yEnd = INT32_MAX) {
    static_assert(K != KeyMode::None);
    const uint32_t mask = kColourBits8<Pixel>;
    const uint32_t wanted = PixelWord(key.colour) & mask;  // alpha 0
#if defined(LUNSEN_SIMD_SSE2)
    // Four pixels per compare; a removed lane loses its alpha bits (~mask).
    const __m128i vMask = _mm_set1_epi32(static_cast<int32_t>(mask));
    const __m128i vWanted = _mm_set1_epi32(static_cast<int32_t>(wanted));
    const __m128i vAlpha = _mm_set1_epi32(static_cast<int32_t>(~mask));
#endif
    for (int32_t y = yBegin; y < std::min(yEnd, input.height); ++y) {
        const Pixel* src = input.Row(y);
        Pixel* dst = output.Row(y);
        int32_t x = 0;
#if defined(LUNSEN_SIMD_SSE2)
        for (; x + 4 <= input.width; x += 4) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
            const __m128i match = _mm_cmpeq_epi32(_mm_and_si128(p, vMask), vWanted);
            const __m128i clear = K == KeyMode::Key ? _mm_and_si128(match, vAlpha) : _mm_andnot_si128(match, vAlpha);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_andnot_si128(clear, p));
        }
#endif
        for (; x < input.width; ++x) {
            uint32_t word = PixelWord(src[x]);
            const bool match = (word & mask) == wanted;
            if (match == (K == KeyMode::Key)) word &= mask;  // removed: alpha 0
            std::memcpy(&dst[x], &word, sizeof word);
        }
    }
}

// The keyed copy of rows yBegin .. yEnd - 1 (the whole frame by default),
// with the exact compare where it applies.
template <class Px, KeyMode K>
void CopyWithKey(const WorldView<typename Px::Pixel>& input, const WorldView<typename Px::Pixel>& output,
                 const KeyRule<Px, K>& rule, int32_t yBegin = 0, int32_t yEnd = INT32_MAX) {
    if constexpr (std::is_same_v<Px, Pixel8Of<typename Px::Pixel>>) {
        if (rule.key.threshold == 0) return KeyedCopyExact8<K>(input, output, rule.key, yBegin, yEnd);
    }
    KeyedCopy(input, output, rule, yBegin, yEnd);
}

}  // namespace lunsen
