// Parameter definitions as exchanged at PARAMS_SETUP and checkout. Layouts
// checked against the After Effects 17.1 SDK headers (64-bit); the host's
// union has more members, none larger than the layer record.
#pragma once
#include <cstddef>

#include "sdk/pf_world.h"

extern "C" {

// Describes one effect parameter as a fixed 176-byte record, a common header followed by a union
// for the value. The param_type in the header decides which union member may be read: ld for a
// layer, sd for a slider, bd for a checkbox, cd for a colour. The plug-in fills such a record for
// add_param, and receives one from checkout_param that it later hands to checkin_param.
typedef A_long PF_ParamType;
enum {
    PF_Param_LAYER = 0,
    PF_Param_SLIDER = 1,
    PF_Param_FIX_SLIDER = 2,
    PF_Param_ANGLE = 3,
    PF_Param_CHECKBOX = 4,
    PF_Param_COLOR = 5,
    PF_Param_POINT = 6,
    PF_Param_POPUP = 7,
    PF_Param_CUSTOM = 8,
    PF_Param_NO_DATA = 9,
    PF_Param_FLOAT_SLIDER = 10,
    PF_Param_ARBITRARY_DATA = 11,
    PF_Param_PATH = 12,
    PF_Param_GROUP_START = 13,
    PF_Param_GROUP_END = 14,
    PF_Param_BUTTON = 15,
};

typedef A_long PF_ParamFlags;
enum {
    PF_ParamFlag_START_COLLAPSED = 0x20,
    PF_ParamFlag_SUPERVISE = 0x40,
};

// Kept apart from PF_ParamFlags, though both are A_long: 0x20 means disabled here and start
// collapsed there, so a flag put in the wrong field compiles and does something else.
typedef A_long PF_ParamUIFlags;
enum {
    PF_PUI_ECW_SEPARATOR = 0x10,
    PF_PUI_DISABLED = 0x20,
};

typedef struct {
    PF_ParamValue value;
    A_char value_str[PF_MAX_PARAM_VALUE_LEN + 1];
    A_char value_desc[PF_MAX_PARAM_DESCRIPTION_LEN + 1];
    // The valid pair bounds the values that can be entered, the slider pair only the span of the
    // drag control.
    PF_ParamValue valid_min, valid_max;
    PF_ParamValue slider_min, slider_max;
    PF_ParamValue dephault;
} PF_SliderDef;
static_assert(sizeof(PF_SliderDef) == 88);
static_assert(offsetof(PF_SliderDef, value_str) == 4);
static_assert(offsetof(PF_SliderDef, value_desc) == 36);
static_assert(offsetof(PF_SliderDef, valid_min) == 68);
static_assert(offsetof(PF_SliderDef, valid_max) == 72);
static_assert(offsetof(PF_SliderDef, slider_min) == 76);
static_assert(offsetof(PF_SliderDef, slider_max) == 80);
static_assert(offsetof(PF_SliderDef, dephault) == 84);

typedef struct {
    PF_ParamValue value;
    PF_Boolean dephault;
    A_char reserved;
    // Fills up to offset 8, where the pointer has to be aligned.
    A_short reserved1;
    union {
        // Only the pointer is stored, so the text must stay alive while the record is in use.
        const A_char* nameptr;
    } u;
} PF_CheckBoxDef;
static_assert(sizeof(PF_CheckBoxDef) == 16);
static_assert(offsetof(PF_CheckBoxDef, dephault) == 4);
static_assert(offsetof(PF_CheckBoxDef, u) == 8);

typedef union {
    PF_Pixel pixel;
    A_u_long value;  // the same four bytes read as one word
} PF_UnionablePixel;

typedef struct {
    PF_Pixel value;
    PF_Pixel dephault;
} PF_ColorDef;
static_assert(sizeof(PF_ColorDef) == 8 && offsetof(PF_ColorDef, dephault) == 4);

// The other members need at most 88 bytes, so the layer record sets the size of 120.
typedef union {
    PF_LayerDef ld;
    PF_SliderDef sd;
    PF_CheckBoxDef bd;
    PF_ColorDef cd;
} PF_ParamDefUnion;
static_assert(sizeof(PF_ParamDefUnion) == 120 && alignof(PF_ParamDefUnion) == 8);

typedef struct PF_ParamDef {
    union {
        // Shares its four bytes with change_flags; writing one overwrites the other.
        A_long id;
        A_long change_flags;
    } uu;
    PF_ParamUIFlags ui_flags;
    A_short ui_width;
    A_short ui_height;
    PF_ParamType param_type;
    A_char name[PF_MAX_EFFECT_PARAM_NAME_LEN + 1];
    PF_ParamFlags flags;
    A_long unused;
    // The header fields take 56 bytes, and 56 + 120 gives the asserted 176.
    PF_ParamDefUnion u;
} PF_ParamDef;
typedef PF_ParamDef* PF_ParamDefPtr;
static_assert(sizeof(PF_ParamDef) == 176);
static_assert(offsetof(PF_ParamDef, ui_flags) == 4);
static_assert(offsetof(PF_ParamDef, ui_width) == 8);
static_assert(offsetof(PF_ParamDef, ui_height) == 10);
static_assert(offsetof(PF_ParamDef, param_type) == 12);
static_assert(offsetof(PF_ParamDef, name) == 16);
static_assert(offsetof(PF_ParamDef, flags) == 48);
static_assert(offsetof(PF_ParamDef, u) == 56);
typedef PF_ParamDef** PF_ParamList;

}  // extern "C"
