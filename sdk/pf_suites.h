// Function tables of the suites the plug-in acquires, with their names and
// the version numbers it asks for. Slot orders, names and version values
// checked against the After Effects 17.1 SDK headers (64-bit).
#pragma once
#include <cstddef>

#include "sdk/pf_in_out.h"

extern "C" {

#define kPFANSISuite "PF ANSI Suite"
#define kPFANSISuiteVersion1 1
typedef struct {
    void* math[15];
    int (*sprintf)(A_char* buffer, const A_char* format, ...);
    A_char* (*strcpy)(A_char* dest, const A_char* src);
    void* asin;
    void* acos;
} PF_ANSICallbacksSuite1;
static_assert(sizeof(PF_ANSICallbacksSuite1) == 152);
static_assert(offsetof(PF_ANSICallbacksSuite1, sprintf) == 120);
static_assert(offsetof(PF_ANSICallbacksSuite1, strcpy) == 128);

#define kPFHandleSuite "PF Handle Suite"
#define kPFHandleSuiteVersion1 2
typedef struct {
    PF_Handle (*host_new_handle)(A_u_longlong size);
    void* (*host_lock_handle)(PF_Handle pf_handle);
    void (*host_unlock_handle)(PF_Handle pf_handle);
    void (*host_dispose_handle)(PF_Handle pf_handle);
    A_u_longlong (*host_get_handle_size)(PF_Handle pf_handle);
    PF_Err (*host_resize_handle)(A_u_longlong new_sizeL, PF_Handle* handlePH);
} PF_HandleSuite1;
static_assert(sizeof(PF_HandleSuite1) == 48);
static_assert(offsetof(PF_HandleSuite1, host_get_handle_size) == 32);

#define kPFWorldTransformSuite "PF World Transform Suite"
#define kPFWorldTransformSuiteVersion1 1
typedef struct {
    void* composite_rect;
    void* blend;
    void* convolve;
    PF_Err (*copy)(PF_ProgPtr effect_ref, PF_EffectWorld* src, PF_EffectWorld* dst, PF_Rect* src_r, PF_Rect* dst_r);
    void* copy_hq;
    void* transfer_rect;
    void* transform_world;
} PF_WorldTransformSuite1;
static_assert(sizeof(PF_WorldTransformSuite1) == 56);
static_assert(offsetof(PF_WorldTransformSuite1, copy) == 24);

#define kPFWorldSuite "PF World Suite"
#define kPFWorldSuiteVersion1 1
typedef struct {
    PF_Err (*new_world)(PF_ProgPtr effect_ref, A_long width, A_long height, PF_NewWorldFlags flags,
                        PF_EffectWorld* world);
    PF_Err (*dispose_world)(PF_ProgPtr effect_ref, PF_EffectWorld* world);
} PF_WorldSuite1;
static_assert(sizeof(PF_WorldSuite1) == 16);
static_assert(offsetof(PF_WorldSuite1, dispose_world) == 8);

#define kPFWorldSuiteVersion2 2
typedef struct {
    PF_Err (*PF_NewWorld)(PF_ProgPtr effect_ref, A_long widthL, A_long heightL, PF_Boolean clear_pixB,
                          PF_PixelFormat pixel_format, PF_EffectWorld* worldP);
    PF_Err (*PF_DisposeWorld)(PF_ProgPtr effect_ref, PF_EffectWorld* worldP);
    PF_Err (*PF_GetPixelFormat)(const PF_EffectWorld* worldP, PF_PixelFormat* pixel_formatP);
} PF_WorldSuite2;
static_assert(sizeof(PF_WorldSuite2) == 24);
static_assert(offsetof(PF_WorldSuite2, PF_GetPixelFormat) == 16);

#define kPFParamUtilsSuite "PF Param Utils Suite"
// The older table (version 1 of the suite) is served under version number 2.
#define kPFParamUtilsSuiteVersion1 2
#define kPFParamUtilsSuiteVersion3 3
// Both tables have nine slots and start with the only one used here.
typedef struct {
    PF_Err (*PF_UpdateParamUI)(PF_ProgPtr effect_ref, PF_ParamIndex param_index, const PF_ParamDef* defP);
    void* more[8];
} PF_ParamUtilsSuite1;
typedef struct {
    PF_Err (*PF_UpdateParamUI)(PF_ProgPtr effect_ref, PF_ParamIndex param_index, const PF_ParamDef* defP);
    void* more[8];
} PF_ParamUtilsSuite3;
static_assert(sizeof(PF_ParamUtilsSuite1) == 72 && sizeof(PF_ParamUtilsSuite3) == 72);
static_assert(offsetof(PF_ParamUtilsSuite1, PF_UpdateParamUI) == 0);
static_assert(offsetof(PF_ParamUtilsSuite3, PF_UpdateParamUI) == 0);

#define kPFAppSuite "PF AE App Suite"
// The 11-slot table of suite version 4, served under version number 6.
#define kPFAppSuiteVersion4 6
typedef struct {
    void* before[5];  // background colour, colour, personal info, font style sheet, cursor
    PF_Err (*PF_IsRenderEngine)(PF_Boolean* render_enginePB);
    void* after[5];  // colour picker, mouse, invalidate rect, local to global, colour at point
} PFAppSuite4;
static_assert(sizeof(PFAppSuite4) == 88);
static_assert(offsetof(PFAppSuite4, PF_IsRenderEngine) == 40);

}  // extern "C"
