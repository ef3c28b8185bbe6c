/* The GEGL operation's way into the engine, callable from C: one whole
 * frame of R'G'B'A samples (u8, u16 or float, straight alpha, rows without
 * padding) smoothed into another, with the effect's controls' values. */
#ifndef LUNSEN_ADAPTERS_GEGL_RENDER_H
#define LUNSEN_ADAPTERS_GEGL_RENDER_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

enum LunsenGeglSamples { LUNSEN_GEGL_U8, LUNSEN_GEGL_U16, LUNSEN_GEGL_FLOAT };

/* Returns 1 when rendered. Otherwise 0, with `out` a copy of `in` where both
 * are there and the reason in `why` (cut to why_size bytes, terminated).
 * `values` are the effect's controls' values in its own units, value_count
 * of them in the order of the effect's description (effect/controls.h: a
 * colour as red, green, blue, 0..255; a checkbox zero for off): the order
 * in which LUNSEN_GEGL_VALUES of the generated lunsen_gegl_properties.h
 * lists them. */
int lunsen_gegl_render(int samples, const void* in, void* out, long width, long height, const int* values,
                       size_t value_count, char* why, size_t why_size);

#ifdef __cplusplus
}
#endif

#endif
