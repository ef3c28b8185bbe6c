// Prefetching the pixels the pixel pipeline is about to read. By the time the
// main loop reaches a row, the input was last read by the first copy, a
// whole frame earlier, so on frames larger than the cache each flagged cell
// would wait for memory several times. A couple of rows ahead of the main
// loop, the lines of input and output around every group of sixteen cells
// with a step flag, in that row and the one below it (the source row of a
// downward step), are asked for; by the time the loop gets there they are in
// the cache. Prefetches change no memory, so the output is the same with or
// without them.
#pragma once
#include <cstdint>

#include "engine/edge_map.h"
#include "engine/simd.h"
#if defined(LUNSEN_SIMD_SSE2)
#include <emmintrin.h>
#endif

namespace lunsen {

// Rows of look-ahead: far enough for the lines to arrive (a row of a cel
// frame takes microseconds), near enough for them to stay in the cache.
constexpr int32_t kPrefetchAhead = 2;

// One cache line into every level of the cache. GCC treats its prefetch
// built-in as free of effects and drops loops that do nothing else, so the
// instruction is issued as a volatile asm where the compiler supports it.
// Without SSE2 the compiler's built-in serves, where there is one.
inline void PrefetchLine(const char* p) {
#if defined(LUNSEN_SIMD_SSE2) && defined(__GNUC__)
    __asm__ volatile("prefetcht0 %0" : : "m"(*p));
#elif defined(LUNSEN_SIMD_SSE2)
    _mm_prefetch(p, _MM_HINT_T0);
#elif defined(__GNUC__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

// Every cache line of `count` pixels from `first` on.
template <class Pixel>
inline void PrefetchPixels(const Pixel* first, int32_t count) {
    const char* begin = reinterpret_cast<const char*>(first);
    const char* end = reinterpret_cast<const char*>(first + count) - 1;
    for (const char* p = begin; p < end; p += 64) PrefetchLine(p);
    PrefetchLine(end);
}

// For a group of sixteen cells from x16 on in row y that carries a step flag:
// the input and output lines of its pixels in rows y and y + 1 (y + 1 inside
// the image).
template <class F>
void PrefetchGroup(const F& f, int32_t x16, int32_t y) {
    const int32_t below = y + 1 < f.height ? y + 1 : y;
    PrefetchPixels(&f.input.PixelAt(x16, y), 16);
    PrefetchPixels(&f.output.PixelAt(x16, y), 16);
    PrefetchPixels(&f.input.PixelAt(x16, below), 16);
    PrefetchPixels(&f.output.PixelAt(x16, below), 16);
}

// Every group of sixteen among the 64 cells from x64 on in row y that has a
// bit in `steps` (bit k: cell x64 + k carries a step flag); only whole
// groups may have bits. The main loop calls this as it passes the span
// kPrefetchAhead rows above.
template <class F>
void PrefetchSpan(const F& f, uint64_t steps, int32_t x64, int32_t y) {
    for (int32_t k = 0; k < 4; ++k) {
        if ((steps >> (16 * k)) & 0xffffu) PrefetchGroup(f, x64 + 16 * k, y);
    }
}

}  // namespace lunsen
