// Inlining hints for the hot loops of the kernels. Without GCC's attributes
// they expand to nothing (plain inline), which changes speed, never results.
#pragma once

#if defined(__GNUC__)
#define LUNSEN_FLATTEN __attribute__((flatten))
#define LUNSEN_ALWAYS_INLINE inline __attribute__((always_inline))
#define LUNSEN_NOINLINE __attribute__((noinline))
#define LUNSEN_UNREACHABLE() __builtin_unreachable()
#else
#define LUNSEN_FLATTEN
#define LUNSEN_ALWAYS_INLINE inline
#define LUNSEN_NOINLINE
#define LUNSEN_UNREACHABLE() ((void)0)
#endif
