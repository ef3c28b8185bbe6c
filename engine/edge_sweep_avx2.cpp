// The 8-bit edge-flag sweep with AVX2 vectors: the SSE2 sweep's tests on
// eight pixels per vector, so two groups of four cells at a time. Each group
// keeps its own gate, so the map is the one the SSE2 sweep and the
// one-test-at-a-time sweep fill. Only the functions below are compiled for
// AVX2 (by attribute, not for the whole file), so nothing this file shares
// with others, such as inline functions of the headers, can carry AVX2 code
// onto a processor without it.
#include "engine/simd.h"

#if defined(LUNSEN_SIMD_AVX2)

#include <immintrin.h>

#include "engine/edge_sweep_rows.h"
#include "engine/inlining.h"
#include "engine/prefetch_rows.h"

#define LUNSEN_AVX2 __attribute__((target("avx2")))

namespace lunsen::sweep {
namespace {

// A transparent pixel as (0, 0, 0, 0): alpha is the low byte of each lane
// (the high one when alpha comes last).
template <class Pixel>
LUNSEN_AVX2 inline __m256i Visible8(__m256i p) {
    const __m256i alpha = _mm256_set1_epi32(static_cast<int32_t>(kAlphaBits8<Pixel>));
    const __m256i clear = _mm256_cmpeq_epi32(_mm256_and_si256(p, alpha), _mm256_setzero_si256());
    return _mm256_andnot_si256(clear, p);
}

// Lane k: whether pixels a[k] and b[k] differ, both already through
// Visible8 (the SSE2 sweep's test, eight lanes wide).
LUNSEN_AVX2 inline __m256i Differ8x8(__m256i a, __m256i b, __m256i threshold) {
    const __m256i equal = _mm256_cmpeq_epi32(a, b);
    const __m256i diff = _mm256_or_si256(_mm256_subs_epu8(a, b), _mm256_subs_epu8(b, a));
    // The bytes summed in pairs, each times one: at most 510, so no lane saturates.
    const __m256i pairs = _mm256_maddubs_epi16(diff, _mm256_set1_epi8(1));
    const __m256i sum = _mm256_madd_epi16(pairs, _mm256_set1_epi16(1));
    return _mm256_andnot_si256(equal, _mm256_cmpgt_epi32(sum, threshold));
}

// The two group words (cells 0..3 in the low half, 4..7 in the high half)
// from four lane masks, each gated by its own group's finds.
LUNSEN_AVX2 inline uint64_t PackGroups(__m256i right, __m256i down, __m256i diagDown, __m256i diagUp) {
    const __m256i bits = _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(right, _mm256_set1_epi32(EdgeRight)),
                                                         _mm256_and_si256(down, _mm256_set1_epi32(EdgeDown))),
                                         _mm256_or_si256(_mm256_and_si256(diagDown, _mm256_set1_epi32(EdgeDiagDown)),
                                                         _mm256_and_si256(diagUp, _mm256_set1_epi32(EdgeDiagUp))));
    // Packing works within each 128-bit half: byte 0..3 of each half are
    // that half's four cells.
    const __m256i words = _mm256_packs_epi32(bits, bits);
    const __m256i bytes = _mm256_packus_epi16(words, words);
    const uint32_t low = static_cast<uint32_t>(_mm256_cvtsi256_si32(bytes));
    const uint32_t high = static_cast<uint32_t>(_mm256_extract_epi32(bytes, 4));
    const uint32_t found = static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_or_si256(right, down))));
    return (low & kGroupGates[found & 0xf]) | static_cast<uint64_t>(high & kGroupGates[found >> 4]) << 32;
}

// Eight pixels from a of one row and from b of the next, with their right
// neighbours: two groups of four cells.
template <class Pixel>
struct Octet {
    __m256i a0, a1, b0, b1;
    __m256i same;  // lanes where all four pixels are the same bytes

    LUNSEN_AVX2 Octet(const Pixel* a, const Pixel* b)
        : a0(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a))),
          a1(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + 1))),
          b0(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(b))),
          b1(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 1))),
          same(_mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi32(a0, a1), _mm256_cmpeq_epi32(a0, b0)),
                                _mm256_cmpeq_epi32(a1, b1))) {}

    // Stores the two groups' words where they are not zero (the cells are
    // zero already). Eighteen pixels the same bytes, or all transparent:
    // nothing to find.
    LUNSEN_AVX2 void Sweep(__m256i t, uint8_t* cells) const {
        if (_mm256_movemask_epi8(same) == -1) return;
        // Eighteen transparent pixels (a keyed-away area): none differs either.
        const __m256i any = _mm256_or_si256(_mm256_or_si256(a0, a1), _mm256_or_si256(b0, b1));
        if (_mm256_testz_si256(any, _mm256_set1_epi32(static_cast<int32_t>(kAlphaBits8<Pixel>)))) return;
        const __m256i p0 = Visible8<Pixel>(a0), p1 = Visible8<Pixel>(a1), q0 = Visible8<Pixel>(b0),
                      q1 = Visible8<Pixel>(b1);
        const uint64_t words =
            PackGroups(Differ8x8(p0, p1, t), Differ8x8(p0, q0, t), Differ8x8(p0, q1, t), Differ8x8(p1, q0, t));
        if (words) {
            StoreGroup(cells, static_cast<uint32_t>(words));
            StoreGroup(cells + 4, static_cast<uint32_t>(words >> 32));
        }
    }
};

// Sixteen pixels at a time, with one branch for the commonest case, a span
// where every pixel of both rows is the same; eight at the end of a row,
// where up to three groups are left (measured: 0.7 % more instructions on a
// flat 4K frame when those take the portable test). The row after b, read
// next, is asked for a row ahead: measured, the hardware prefetcher alone
// does not keep these rows in time.
template <class Pixel>
struct Groups {
    static constexpr int32_t kCells = 16;
    static constexpr int32_t kTailCells = 8;
    __m256i t;

    LUNSEN_AVX2 void operator()(const Pixel* a, const Pixel* b, const Pixel* next, uint8_t* cells) const {
        PrefetchLine(reinterpret_cast<const char*>(next));
        const Octet lo(a, b), hi(a + 8, b + 8);
        if (_mm256_movemask_epi8(_mm256_and_si256(lo.same, hi.same)) == -1) return;
        lo.Sweep(t, cells);
        hi.Sweep(t, cells + 8);
    }

    LUNSEN_AVX2 void Tail(const Pixel* a, const Pixel* b, const Pixel* next, uint8_t* cells) const {
        PrefetchLine(reinterpret_cast<const char*>(next));
        Octet<Pixel>(a, b).Sweep(t, cells);
    }
};

}  // namespace

bool ProcessorRunsAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

// Flattened, so that the row loop and the kernel are one AVX2 function.
LUNSEN_AVX2 LUNSEN_FLATTEN void SweepRowsAvx2(const WorldView<PF_Pixel>& pixels, int32_t threshold, const EdgeMap& map,
                                              int32_t yBegin, int32_t yEnd) {
    SweepRows(Groups<PF_Pixel>{_mm256_set1_epi32(threshold)}, pixels, threshold, map, yBegin, yEnd);
}

// The same on frames laid out red, green, blue, alpha.
LUNSEN_AVX2 LUNSEN_FLATTEN void SweepRowsAvx2(const WorldView<RgbaPixel8>& pixels, int32_t threshold,
                                              const EdgeMap& map, int32_t yBegin, int32_t yEnd) {
    SweepRows(Groups<RgbaPixel8>{_mm256_set1_epi32(threshold)}, pixels, threshold, map, yBegin, yEnd);
}

}  // namespace lunsen::sweep

#endif  // LUNSEN_SIMD_AVX2
