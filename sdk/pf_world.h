// Pixels and effect worlds (the host's image record). Layouts checked
// against the After Effects 17.1 SDK headers (64-bit).
#pragma once
#include <cstddef>

#include "sdk/pf_basic_types.h"

extern "C" {

// Alpha comes first in memory: byte 0 is alpha and byte 3 is blue, so code that assumes RGBA or
// BGRA order would mix up the channels.
typedef struct {
    A_u_char alpha, red, green, blue;
} PF_Pixel;
typedef PF_Pixel PF_Pixel8;
static_assert(sizeof(PF_Pixel) == 4 && offsetof(PF_Pixel, blue) == 3);

typedef struct {
    A_u_short alpha, red, green, blue;
} PF_Pixel16;
static_assert(sizeof(PF_Pixel16) == 8 && offsetof(PF_Pixel16, blue) == 6);

typedef struct {
    PF_FpShort alpha, red, green, blue;
} PF_PixelFloat;
typedef PF_PixelFloat PF_Pixel32;
static_assert(sizeof(PF_PixelFloat) == 16 && offsetof(PF_PixelFloat, blue) == 12);

typedef A_long PF_WorldFlags;
// These are bits to test with a mask, not values to compare: a writeable 16-bit world has both
// set, which makes 3.
enum {
    PF_WorldFlag_DEEP = 0x1,  // 16 bits per channel
    PF_WorldFlag_WRITEABLE = 0x2,
};

// Alignment leaves two gaps: world_flags ends at 20 but data starts at 24, and extent_hint ends at
// 60 but platform_ref starts at 64.
typedef struct PF_LayerDef {
    void* reserved0;
    void* reserved1;
    PF_WorldFlags world_flags;
    void* data;  // top-left pixel
    // The distance in bytes between the starts of neighbouring rows, which may exceed width times
    // the pixel size; step through rows with this, not with width.
    A_long rowbytes;
    A_long width;
    A_long height;
    PF_Rect extent_hint;
    void* platform_ref;
    A_long reserved_long1;
    void* reserved_long4;
    PF_RationalScale pix_aspect_ratio;
    void* reserved_long2;
    A_long origin_x;
    A_long origin_y;
    A_long reserved_long3;
    A_long dephault;
} PF_LayerDef;
typedef PF_LayerDef PF_EffectWorld;
// The host shares this record in memory, so a moved or resized field must stop the build.
static_assert(sizeof(PF_LayerDef) == 120);
static_assert(offsetof(PF_LayerDef, world_flags) == 16);
static_assert(offsetof(PF_LayerDef, data) == 24);
static_assert(offsetof(PF_LayerDef, rowbytes) == 32);
static_assert(offsetof(PF_LayerDef, width) == 36);
static_assert(offsetof(PF_LayerDef, height) == 40);
static_assert(offsetof(PF_LayerDef, extent_hint) == 44);
static_assert(offsetof(PF_LayerDef, platform_ref) == 64);
static_assert(offsetof(PF_LayerDef, pix_aspect_ratio) == 88);
static_assert(offsetof(PF_LayerDef, origin_x) == 104);
static_assert(offsetof(PF_LayerDef, origin_y) == 108);
static_assert(offsetof(PF_LayerDef, dephault) == 116);

}  // extern "C"
