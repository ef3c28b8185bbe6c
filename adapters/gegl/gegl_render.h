/* The GEGL operation's way into the engine, callable from C: one whole
 * frame of R'G'B'A samples (u8, u16 or float, straight alpha, rows without
 * padding) smoothed into another, with the effect's controls in its own
 * units. */
#ifndef LUNSEN_ADAPTERS_GEGL_RENDER_H
#define LUNSEN_ADAPTERS_GEGL_RENDER_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

enum LunsenGeglSamples { LUNSEN_GEGL_U8, LUNSEN_GEGL_U16, LUNSEN_GEGL_FLOAT };

typedef struct LunsenGeglSettings {
    int threshold; /* 1..255 */
    int softness;  /* 0..100 */
    int bias;      /* 0..100 */
    int key;       /* colour key on (non-zero) */
    int key_red;   /* key colour, 0..255 each */
    int key_green;
    int key_blue;
    int key_threshold; /* 0..255 */
    int invert;        /* invert the key (non-zero; only with the key on) */
} LunsenGeglSettings;

/* Returns 1 when rendered. Otherwise 0, with `out` a copy of `in` where both
 * are there and the reason in `why` (cut to why_size bytes, terminated). */
int lunsen_gegl_render(int samples, const void* in, void* out, long width, long height,
                       const LunsenGeglSettings* settings, char* why, size_t why_size);

#ifdef __cplusplus
}
#endif

#endif
