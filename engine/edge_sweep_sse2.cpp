// The edge-flag sweep with SSE2 vectors. Each group of four cells runs its
// sixteen difference tests as four vector tests (right, down, down-right and
// the rising diagonal, four pixels each), without branches; the diagonal
// flags the group rules leave untested are then masked off, so the word is
// the one the one-test-at-a-time sweep builds. A difference test has no side
// effects, so testing and discarding gives the same flags as not testing.
// Groups whose ten pixels are the same bytes find nothing and are skipped
// after three vector compares, and so are groups of transparent pixels. The row loop, its tails and the last row are
// the portable ones (engine/edge_sweep_rows.h).
#include "engine/simd.h"

#if defined(LUNSEN_SIMD_SSE2)

#include <emmintrin.h>

#include "engine/edge_sweep_rows.h"
#include "engine/inlining.h"

namespace lunsen::sweep {
namespace {

// The group word from four lane masks (lane k: the test of cell k).
inline uint32_t PackGroup(__m128i right, __m128i down, __m128i diagDown, __m128i diagUp) {
    const __m128i bits = _mm_or_si128(
        _mm_or_si128(_mm_and_si128(right, _mm_set1_epi32(EdgeRight)), _mm_and_si128(down, _mm_set1_epi32(EdgeDown))),
        _mm_or_si128(_mm_and_si128(diagDown, _mm_set1_epi32(EdgeDiagDown)),
                     _mm_and_si128(diagUp, _mm_set1_epi32(EdgeDiagUp))));
    const __m128i words = _mm_packs_epi32(bits, bits);
    const uint32_t word = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
    const int found = _mm_movemask_ps(_mm_castsi128_ps(_mm_or_si128(right, down)));
    return word & kGroupGates[static_cast<size_t>(found)];
}

inline bool AllOnes(__m128i v) { return _mm_movemask_epi8(v) == 0xffff; }

// Whether `bits` is zero wherever `mask` is set: OR-ed pixels whose alpha
// bits are all clear were all transparent, and transparent pixels never
// differ from each other.
inline bool NoneOf(__m128i bits, __m128i mask) {
    return AllOnes(_mm_cmpeq_epi32(_mm_and_si128(bits, mask), _mm_setzero_si128()));
}

// ---- 8-bit: one vector holds four pixels --------------------------------

// A transparent pixel as (0, 0, 0, 0): alpha is the low byte of each lane
// (the high one when alpha comes last).
template <class Pixel>
inline __m128i Visible8(__m128i p) {
    const __m128i alpha = _mm_set1_epi32(static_cast<int32_t>(kAlphaBits8<Pixel>));
    const __m128i clear = _mm_cmpeq_epi32(_mm_and_si128(p, alpha), _mm_setzero_si128());
    return _mm_andnot_si128(clear, p);
}

// Lane k: whether pixels a[k] and b[k] differ, both already through
// Visible8. Equal lanes never differ (identical or both transparent);
// otherwise the four absolute byte differences are summed and compared.
inline __m128i Differ8x4(__m128i a, __m128i b, __m128i threshold) {
    const __m128i equal = _mm_cmpeq_epi32(a, b);
    const __m128i diff = _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a));
    const __m128i pairs = _mm_add_epi16(_mm_and_si128(diff, _mm_set1_epi16(0xff)), _mm_srli_epi16(diff, 8));
    const __m128i sum = _mm_madd_epi16(pairs, _mm_set1_epi16(1));
    return _mm_andnot_si128(equal, _mm_cmpgt_epi32(sum, threshold));
}

// The group kernel of one depth, in either layout: by the pixel's size.
template <class Pixel, size_t kBytes = sizeof(Pixel)>
struct Groups;

template <class Pixel>
struct Groups<Pixel, 4> {
    static constexpr int32_t kCells = 4;
    __m128i t;

    void operator()(const Pixel* a, const Pixel* b, const Pixel* /*next*/, uint8_t* cells) const {
        const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
        const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 1));
        const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
        const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 1));
        if (AllOnes(_mm_and_si128(_mm_and_si128(_mm_cmpeq_epi32(a0, a1), _mm_cmpeq_epi32(a0, b0)),
                                  _mm_cmpeq_epi32(a1, b1)))) {
            return;
        }
        if (NoneOf(_mm_or_si128(_mm_or_si128(a0, a1), _mm_or_si128(b0, b1)),
                   _mm_set1_epi32(static_cast<int32_t>(kAlphaBits8<Pixel>)))) {
            return;
        }
        const __m128i p0 = Visible8<Pixel>(a0), p1 = Visible8<Pixel>(a1), q0 = Visible8<Pixel>(b0),
                      q1 = Visible8<Pixel>(b1);
        const uint32_t word =
            PackGroup(Differ8x4(p0, p1, t), Differ8x4(p0, q0, t), Differ8x4(p0, q1, t), Differ8x4(p1, q0, t));
        if (word) StoreGroup(cells, word);
    }
};

// ---- 16-bit: two vectors hold four pixels -------------------------------

struct Four16 {
    __m128i lo, hi;  // pixels 0..1, 2..3
};

template <class Pixel>
inline Four16 Load16(const Pixel* p) {
    return Four16{_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2))};
}

// Alpha is the first word of each pixel (the last when alpha comes last); a
// transparent pixel becomes zero.
template <class Pixel>
inline __m128i Visible16(__m128i p) {
    constexpr int kAlpha = kAlphaLast<Pixel> ? _MM_SHUFFLE(3, 3, 3, 3) : _MM_SHUFFLE(0, 0, 0, 0);
    __m128i clear = _mm_cmpeq_epi16(p, _mm_setzero_si128());
    clear = _mm_shufflehi_epi16(_mm_shufflelo_epi16(clear, kAlpha), kAlpha);
    return _mm_andnot_si128(clear, p);
}

template <class Pixel>
inline Four16 Visible16(const Four16& p) {
    return Four16{Visible16<Pixel>(p.lo), Visible16<Pixel>(p.hi)};
}

// Both 32-bit halves of each pixel: whether a and b differ (two pixels).
inline __m128i Differ16x2(__m128i a, __m128i b, __m128i threshold) {
    __m128i equal = _mm_cmpeq_epi32(a, b);
    equal = _mm_and_si128(equal, _mm_shuffle_epi32(equal, _MM_SHUFFLE(2, 3, 0, 1)));
    const __m128i diff = _mm_or_si128(_mm_subs_epu16(a, b), _mm_subs_epu16(b, a));
    __m128i sum = _mm_add_epi32(_mm_and_si128(diff, _mm_set1_epi32(0xffff)), _mm_srli_epi32(diff, 16));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_andnot_si128(equal, _mm_cmpgt_epi32(sum, threshold));
}

// Lane k: whether pixels a[k] and b[k] differ.
inline __m128i Differ16x4(const Four16& a, const Four16& b, __m128i threshold) {
    const __m128 lo = _mm_castsi128_ps(Differ16x2(a.lo, b.lo, threshold));
    const __m128 hi = _mm_castsi128_ps(Differ16x2(a.hi, b.hi, threshold));
    return _mm_castps_si128(_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0)));
}

inline __m128i Equal16(const Four16& a, const Four16& b) {
    return _mm_and_si128(_mm_cmpeq_epi32(a.lo, b.lo), _mm_cmpeq_epi32(a.hi, b.hi));
}

template <class Pixel>
struct Groups<Pixel, 8> {
    static constexpr int32_t kCells = 4;
    __m128i t;

    void operator()(const Pixel* a, const Pixel* b, const Pixel* /*next*/, uint8_t* cells) const {
        const Four16 a0 = Load16(a), a1 = Load16(a + 1);
        const Four16 b0 = Load16(b), b1 = Load16(b + 1);
        if (AllOnes(_mm_and_si128(_mm_and_si128(Equal16(a0, a1), Equal16(a0, b0)), Equal16(a1, b1)))) return;
        const __m128i any = _mm_or_si128(_mm_or_si128(_mm_or_si128(a0.lo, a0.hi), _mm_or_si128(a1.lo, a1.hi)),
                                         _mm_or_si128(_mm_or_si128(b0.lo, b0.hi), _mm_or_si128(b1.lo, b1.hi)));
        // Alpha: the first word of each pixel, or the last when alpha comes last.
        if (NoneOf(any, _mm_set1_epi64x(kAlphaLast<Pixel> ? int64_t{0xffff} << 48 : int64_t{0xffff}))) return;
        const Four16 p0 = Visible16<Pixel>(a0), p1 = Visible16<Pixel>(a1), q0 = Visible16<Pixel>(b0),
                     q1 = Visible16<Pixel>(b1);
        const uint32_t word =
            PackGroup(Differ16x4(p0, p1, t), Differ16x4(p0, q0, t), Differ16x4(p0, q1, t), Differ16x4(p1, q0, t));
        if (word) StoreGroup(cells, word);
    }
};

// ---- float: four pixels as four channel vectors -------------------------

struct FourFloat {
    __m128 alpha, red, green, blue;
};

// Pixels p[0..3] (one vector each) turned into one vector per channel.
template <class Pixel>
inline FourFloat Channels(__m128 p0, __m128 p1, __m128 p2, __m128 p3) {
    _MM_TRANSPOSE4_PS(p0, p1, p2, p3);
    if constexpr (kAlphaLast<Pixel>) return FourFloat{p3, p0, p1, p2};
    return FourFloat{p0, p1, p2, p3};
}

inline __m128i BitsEqual(__m128 a, __m128 b) { return _mm_cmpeq_epi32(_mm_castps_si128(a), _mm_castps_si128(b)); }

// Whether a transparent pixel and p differ: T minus p's signed channel sum,
// added in the order green, red, blue, alpha, is below zero.
inline __m128 TransparentVs(const FourFloat& p, __m128 threshold) {
    const __m128 sum = _mm_add_ps(_mm_add_ps(_mm_add_ps(p.green, p.red), p.blue), p.alpha);
    return _mm_cmplt_ps(_mm_sub_ps(threshold, sum), _mm_setzero_ps());
}

// Lane k: whether pixels a[k] and b[k] differ, exactly as the scalar
// test: bitwise-equal pixels never differ; two transparent pixels never
// differ; one transparent pixel against the other's signed sum; otherwise
// T less the absolute channel differences, red, green, blue, alpha in turn,
// below zero. Every comparison is ordered, so NaNs give "not different".
inline __m128i DifferFloatx4(const FourFloat& a, const FourFloat& b, __m128 threshold) {
    const __m128i same = _mm_and_si128(_mm_and_si128(BitsEqual(a.alpha, b.alpha), BitsEqual(a.red, b.red)),
                                       _mm_and_si128(BitsEqual(a.green, b.green), BitsEqual(a.blue, b.blue)));
    const __m128 zero = _mm_setzero_ps();
    const __m128 aClear = _mm_cmpeq_ps(a.alpha, zero);
    const __m128 bClear = _mm_cmpeq_ps(b.alpha, zero);
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    __m128 rest = _mm_sub_ps(threshold, _mm_and_ps(_mm_sub_ps(a.red, b.red), magnitude));
    rest = _mm_sub_ps(rest, _mm_and_ps(_mm_sub_ps(a.green, b.green), magnitude));
    rest = _mm_sub_ps(rest, _mm_and_ps(_mm_sub_ps(a.blue, b.blue), magnitude));
    rest = _mm_sub_ps(rest, _mm_and_ps(_mm_sub_ps(a.alpha, b.alpha), magnitude));
    const __m128 opaque = _mm_cmplt_ps(rest, zero);
    const __m128 onlyAClear = _mm_and_ps(aClear, _mm_andnot_ps(bClear, TransparentVs(b, threshold)));
    const __m128 aVisible = _mm_or_ps(_mm_and_ps(bClear, TransparentVs(a, threshold)), _mm_andnot_ps(bClear, opaque));
    const __m128 differ = _mm_or_ps(onlyAClear, _mm_andnot_ps(aClear, aVisible));
    return _mm_andnot_si128(same, _mm_castps_si128(differ));
}

template <class Pixel>
struct Groups<Pixel, 16> {
    static constexpr int32_t kCells = 4;
    __m128 t;

    void operator()(const Pixel* a, const Pixel* b, const Pixel* /*next*/, uint8_t* cells) const {
        __m128 pa[5], pb[5];
        for (int k = 0; k < 5; ++k) {
            pa[k] = _mm_loadu_ps(reinterpret_cast<const float*>(a + k));
            pb[k] = _mm_loadu_ps(reinterpret_cast<const float*>(b + k));
        }
        __m128i same = BitsEqual(pa[4], pb[4]);
        for (int k = 0; k < 4; ++k) {
            same = _mm_and_si128(same, _mm_and_si128(BitsEqual(pa[k], pa[k + 1]), BitsEqual(pa[k], pb[k])));
        }
        if (AllOnes(same)) return;
        // Alpha 0 in all ten (lane 0 of each, lane 3 when alpha comes last):
        // transparent pixels never differ.
        __m128 clear = _mm_cmpeq_ps(pa[0], _mm_setzero_ps());
        for (int k = 0; k < 5; ++k) {
            clear = _mm_and_ps(
                clear, _mm_and_ps(_mm_cmpeq_ps(pa[k], _mm_setzero_ps()), _mm_cmpeq_ps(pb[k], _mm_setzero_ps())));
        }
        if (_mm_movemask_ps(clear) & (kAlphaLast<Pixel> ? 8 : 1)) return;
        const FourFloat a0 = Channels<Pixel>(pa[0], pa[1], pa[2], pa[3]);
        const FourFloat a1 = Channels<Pixel>(pa[1], pa[2], pa[3], pa[4]);
        const FourFloat b0 = Channels<Pixel>(pb[0], pb[1], pb[2], pb[3]);
        const FourFloat b1 = Channels<Pixel>(pb[1], pb[2], pb[3], pb[4]);
        const uint32_t word = PackGroup(DifferFloatx4(a0, a1, t), DifferFloatx4(a0, b0, t), DifferFloatx4(a0, b1, t),
                                        DifferFloatx4(a1, b0, t));
        if (word) StoreGroup(cells, word);
    }
};

// The threshold in every lane.
inline __m128i Lanes(int32_t threshold) { return _mm_set1_epi32(threshold); }
inline __m128 Lanes(float threshold) { return _mm_set1_ps(threshold); }

}  // namespace

template <class Pixel>
LUNSEN_FLATTEN void SweepRowsSse2(const WorldView<Pixel>& pixels, SweepThreshold<Pixel> threshold, const EdgeMap& map,
                                  int32_t yBegin, int32_t yEnd) {
    SweepRows(Groups<Pixel>{Lanes(threshold)}, pixels, threshold, map, yBegin, yEnd);
}

template void SweepRowsSse2(const WorldView<PF_Pixel>&, int32_t, const EdgeMap&, int32_t, int32_t);
template void SweepRowsSse2(const WorldView<PF_Pixel16>&, int32_t, const EdgeMap&, int32_t, int32_t);
template void SweepRowsSse2(const WorldView<PF_PixelFloat>&, float, const EdgeMap&, int32_t, int32_t);
template void SweepRowsSse2(const WorldView<RgbaPixel8>&, int32_t, const EdgeMap&, int32_t, int32_t);
template void SweepRowsSse2(const WorldView<RgbaPixel16>&, int32_t, const EdgeMap&, int32_t, int32_t);
template void SweepRowsSse2(const WorldView<RgbaPixelFloat>&, float, const EdgeMap&, int32_t, int32_t);

}  // namespace lunsen::sweep

#endif  // LUNSEN_SIMD_SSE2
