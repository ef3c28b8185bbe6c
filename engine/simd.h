// Which vector code the engine compiles. SSE2 on x86-64, where every
// processor has it; AVX2 besides it where the compiler can build single
// functions for it (chosen at run time, once per process). Defining
// LUNSEN_NO_SIMD builds the portable code alone, so that its tests run on
// x86-64 too. Vector and portable code give the same bits.
#pragma once

#if !defined(LUNSEN_NO_SIMD) && (defined(__SSE2__) || defined(__x86_64__) || defined(_M_X64))
#define LUNSEN_SIMD_SSE2 1
#if defined(__GNUC__)
#define LUNSEN_SIMD_AVX2 1
#endif
#endif
