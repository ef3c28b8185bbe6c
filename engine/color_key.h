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

#include "engine/pixel16.h"
#include "engine/pixel8.h"
#include "engine/pixel_float.h"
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

#if defined(LUNSEN_SIMD_SSE2)
// 16-bit frames, two pixels per vector: a pair whose pixels are both the
// same bits as the pixel tested last takes its decision (runs), any other
// pair is tested (busy pictures, where no pixel repeats). |p - k| per colour word from two
// saturating subtractions, widened to 32 bits and summed across the pixel
// (alpha masked to 0), so the sum is the scalar test's exactly, for any
// 16-bit values.
template <KeyMode K, class Pixel>
void KeyedCopy16(const WorldView<Pixel>& input, const WorldView<Pixel>& output,
                 const KeyRule<Pixel16Of<Pixel>, K>& rule, int32_t yBegin, int32_t yEnd) {
    static_assert(K != KeyMode::None && sizeof(Pixel) == 8);
    Pixel colour = rule.key.colour;
    colour.alpha = 0;
    Pixel alphaOnly{};
    alphaOnly.alpha = 0xffff;
    const __m128i vKey = _mm_set1_epi64x(std::bit_cast<int64_t>(colour));
    const __m128i vAlpha = _mm_set1_epi64x(std::bit_cast<int64_t>(alphaOnly));
    const __m128i vThreshold = _mm_set1_epi32(rule.key.threshold);
    const __m128i zero = _mm_setzero_si128();
    const auto acrossPixel = [](__m128i v) {  // the sum of the four lanes in every lane
        v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
        return _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
    };
    for (int32_t y = yBegin; y < std::min(yEnd, input.height); ++y) {
        const Pixel* src = input.Row(y);
        Pixel* dst = output.Row(y);
        int32_t x = 0;
        // The last pixel tested, in both halves, and its decision.
        __m128i tested = _mm_setzero_si128(), removed = _mm_setzero_si128();
        bool first = true;  // no pixel tested yet in this row
        for (; x + 2 <= input.width; x += 2) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
            if (!first && _mm_movemask_epi8(_mm_cmpeq_epi8(p, tested)) == 0xffff) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_andnot_si128(removed, p));
                continue;
            }
            first = false;
            tested = _mm_unpackhi_epi64(p, p);
            const __m128i d = _mm_andnot_si128(vAlpha, _mm_or_si128(_mm_subs_epu16(p, vKey), _mm_subs_epu16(vKey, p)));
            const __m128i left = acrossPixel(_mm_unpacklo_epi16(d, zero));
            const __m128i right = acrossPixel(_mm_unpackhi_epi16(d, zero));
            // Words of ones where a pixel is not the key colour (distance above the threshold).
            const __m128i other =
                _mm_packs_epi32(_mm_cmpgt_epi32(left, vThreshold), _mm_cmpgt_epi32(right, vThreshold));
            const __m128i pair = K == KeyMode::Key ? _mm_andnot_si128(other, vAlpha) : _mm_and_si128(other, vAlpha);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_andnot_si128(pair, p));
            removed = _mm_unpackhi_epi64(pair, pair);
        }
        for (; x < input.width; ++x) dst[x] = rule.ApplyKey(src[x]);
    }
}

// Lanes of ones where the float pixel whose red, green and blue stand in
// that lane of the three vectors is removed: each lane runs the scalar
// test's operations in its order (threshold minus each channel's distance
// in turn; NaN counts as the key).
template <KeyMode K, class Key>
inline __m128 RemovedByKey(__m128 red, __m128 green, __m128 blue, const Key& key) {
    static_assert(K != KeyMode::None);
    const __m128 sign = _mm_set1_ps(-0.0f);
    const auto distance = [sign](__m128 v, float k) { return _mm_andnot_ps(sign, _mm_sub_ps(v, _mm_set1_ps(k))); };
    __m128 rest = _mm_sub_ps(_mm_set1_ps(key.threshold), distance(red, key.colour.red));
    rest = _mm_sub_ps(rest, distance(green, key.colour.green));
    rest = _mm_sub_ps(rest, distance(blue, key.colour.blue));
    const __m128 match = _mm_cmpnlt_ps(rest, _mm_setzero_ps());
    return K == KeyMode::Key ? match : _mm_andnot_ps(match, _mm_castsi128_ps(_mm_set1_epi32(-1)));
}

// Float frames, four pixels at a time: four the same bits as the pixel
// tested last take its decision (runs); any others are transposed into a
// vector per channel for the key test.
template <KeyMode K, class Pixel>
void KeyedCopyFloat(const WorldView<Pixel>& input, const WorldView<Pixel>& output,
                    const KeyRule<PixelFloatOf<Pixel>, K>& rule, int32_t yBegin, int32_t yEnd) {
    static_assert(K != KeyMode::None && sizeof(Pixel) == 16);
    constexpr int kAlpha = kAlphaLast<Pixel> ? 3 : 0;
    constexpr int kRed = kAlphaLast<Pixel> ? 0 : 1;
    const __m128 alphaLane = _mm_castsi128_ps(_mm_setr_epi32(kAlpha == 0 ? -1 : 0, 0, 0, kAlpha == 3 ? -1 : 0));
    for (int32_t y = yBegin; y < std::min(yEnd, input.height); ++y) {
        const Pixel* src = input.Row(y);
        Pixel* dst = output.Row(y);
        int32_t x = 0;
        // The last pixel tested and, in every lane, its decision.
        __m128i tested = _mm_setzero_si128();
        __m128 testedRemoved = _mm_setzero_ps();
        bool first = true;  // no pixel tested yet in this row
        for (; x + 4 <= input.width; x += 4) {
            const float* from = reinterpret_cast<const float*>(src + x);
            const __m128 p[4] = {_mm_loadu_ps(from), _mm_loadu_ps(from + 4), _mm_loadu_ps(from + 8),
                                 _mm_loadu_ps(from + 12)};
            float* to = reinterpret_cast<float*>(dst + x);
            const auto same = [&tested](__m128 v) { return _mm_cmpeq_epi32(_mm_castps_si128(v), tested); };
            if (!first && _mm_movemask_epi8(_mm_and_si128(_mm_and_si128(same(p[0]), same(p[1])),
                                                          _mm_and_si128(same(p[2]), same(p[3])))) == 0xffff) {
                const __m128 clear = _mm_and_ps(testedRemoved, alphaLane);  // four of the pixel tested last
                for (int i = 0; i < 4; ++i) _mm_storeu_ps(to + 4 * i, _mm_andnot_ps(clear, p[i]));
                continue;
            }
            first = false;
            __m128 c[4] = {p[0], p[1], p[2], p[3]};
            _MM_TRANSPOSE4_PS(c[0], c[1], c[2], c[3]);  // c[i]: channel i of the four pixels
            const __m128 removed = RemovedByKey<K>(c[kRed], c[kRed + 1], c[kRed + 2], rule.key);
            tested = _mm_castps_si128(p[3]);
            testedRemoved = _mm_shuffle_ps(removed, removed, 0xff);
            _mm_storeu_ps(to, _mm_andnot_ps(_mm_and_ps(_mm_shuffle_ps(removed, removed, 0x00), alphaLane), p[0]));
            _mm_storeu_ps(to + 4, _mm_andnot_ps(_mm_and_ps(_mm_shuffle_ps(removed, removed, 0x55), alphaLane), p[1]));
            _mm_storeu_ps(to + 8, _mm_andnot_ps(_mm_and_ps(_mm_shuffle_ps(removed, removed, 0xaa), alphaLane), p[2]));
            _mm_storeu_ps(to + 12, _mm_andnot_ps(_mm_and_ps(_mm_shuffle_ps(removed, removed, 0xff), alphaLane), p[3]));
        }
        for (; x < input.width; ++x) dst[x] = rule.ApplyKey(src[x]);
    }
}
#endif

// The keyed copy of rows yBegin .. yEnd - 1 (the whole frame by default):
// the exact compare for 8-bit frames where it applies, the vector tests for
// 16-bit and float frames where there are vectors.
template <class Px, KeyMode K>
void CopyWithKey(const WorldView<typename Px::Pixel>& input, const WorldView<typename Px::Pixel>& output,
                 const KeyRule<Px, K>& rule, int32_t yBegin = 0, int32_t yEnd = INT32_MAX) {
    using Pixel = typename Px::Pixel;
    if constexpr (std::is_same_v<Px, Pixel8Of<Pixel>>) {
        if (rule.key.threshold == 0) return KeyedCopyExact8<K>(input, output, rule.key, yBegin, yEnd);
    }
#if defined(LUNSEN_SIMD_SSE2)
    if constexpr (std::is_same_v<Px, Pixel16Of<Pixel>>) return KeyedCopy16(input, output, rule, yBegin, yEnd);
    if constexpr (std::is_same_v<Px, PixelFloatOf<Pixel>>) return KeyedCopyFloat(input, output, rule, yBegin, yEnd);
#endif
    KeyedCopy(input, output, rule, yBegin, yEnd);
}

}  // namespace lunsen
