// The in/out records of every command and the host callbacks they carry.
// Sizes and offsets are those of the host SDK headers (checked against the
// After Effects 17.1 SDK) for 64-bit Windows; the native build lays them out
// the same, and the asserts below stop either build if one drifts.
#pragma once
#include <cstddef>

#include "sdk/pf_params.h"
#include "sdk/sp_basic_suite.h"

extern "C" {

// Frozen by the host: 22 slots. The five the plug-in calls come first.
typedef struct {
    // Each parameter checked out here has to go back through checkin_param, with the same record,
    // even when the work in between fails. what_time and time_step count in units of 1/time_scale
    // second.
    PF_Err (*checkout_param)(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long what_time, A_long time_step,
                             A_u_long time_scale, PF_ParamDef* param);
    PF_Err (*checkin_param)(PF_ProgPtr effect_ref, PF_ParamDef* param);
    // Takes a filled PF_ParamDef during PARAMS_SETUP. An index of -1 appends the parameter after
    // those already added.
    PF_Err (*add_param)(PF_ProgPtr effect_ref, PF_ParamIndex index, PF_ParamDefPtr def);
    // A nonzero result from abort or progress means the user has cancelled; the caller stops and
    // returns that code, so that the host does not take the frame as finished.
    PF_Err (*abort)(PF_ProgPtr effect_ref);
    PF_Err (*progress)(PF_ProgPtr effect_ref, A_long current, A_long total);
    void* register_ui;
    void* checkout_layer_audio;
    void* checkin_layer_audio;
    void* get_audio_data;
    // Together with the nine slots above and the ten below, these three make 22 pointers of 8
    // bytes, the 176 bytes asserted further down.
    void* reserved_str[3];
    void* reserved[10];
} PF_InteractCallbacks;

// The C-runtime subset the host lends; only sprintf and strcpy are used.
typedef struct {
    // Unused entries are kept as plain pointers only to hold their places: 15 of 8 bytes put
    // sprintf at offset 120.
    void* math[15];  // atan, atan2, ceil, cos, exp, fabs, floor, fmod, hypot, log, log10, pow, sin, sqrt, tan
    // The arguments are variadic, so nothing checks them against the format or the result against
    // the buffer's size; the caller has to see to both.
    int (*sprintf)(A_char* buffer, const A_char* format, ...);
    A_char* (*strcpy)(A_char* dest, const A_char* src);
    void* asin;
    void* acos;
    // Four bytes at offset 152, padded to 160. PF_ANSICallbacksSuite1 has the same slots up to
    // acos but ends there, at 152 bytes, so the two tables cannot be swapped by size.
    A_long ansi_procs[1];
} PF_ANSICallbacks;

// The host fills this table and the plug-in calls through it by position. Adding, dropping or
// reordering a slot makes every later call land on a different host function, so unused ones may
// be merged into arrays but must keep their count.
typedef struct _PF_UtilCallbacks {
    void* sampling[5];   // begin_sampling, subpixel_sample, area_sample, (deprecated), end_sampling
    void* world_ops[3];  // composite_rect, blend, convolve
    // Blits src_r of src to dst_r of dst (null rectangles: the whole worlds).
    PF_Err (*copy)(PF_ProgPtr effect_ref, PF_EffectWorld* src, PF_EffectWorld* dst, PF_Rect* src_r, PF_Rect* dst_r);
    void* more_world_ops[9];  // fill, gaussian_kernel, iterate, premultiply, premultiply_color,
                              // new_world, dispose_world, iterate_origin, iterate_lut
    void* transfer_rect;
    void* transform_world;
    // Memory from here belongs to the host's allocator and is released with host_dispose_handle,
    // never with free or delete. The block is reached through the pointer that host_lock_handle
    // returns, and each lock is paired with an unlock.
    PF_Handle (*host_new_handle)(A_u_longlong size);
    void* (*host_lock_handle)(PF_Handle pf_handle);
    void (*host_unlock_handle)(PF_Handle pf_handle);
    void (*host_dispose_handle)(PF_Handle pf_handle);
    void* get_callback_addr;
    void* app;
    // Embedded by value, not by pointer: it takes 160 bytes from offset 208, so sprintf sits at
    // 208 + 120 = 328 and colorCB starts at 368.
    PF_ANSICallbacks ansi;
    void* colorCB[8];  // RGBtoHLS, HLStoRGB, RGBtoYIQ, YIQtoRGB, Luminance, Hue, Lightness, Saturation
    // The type behind data depends on the selector in which (PF_PlatData_MAIN_WND and its
    // neighbours), and the compiler cannot check that the two match.
    PF_Err (*get_platform_data)(PF_ProgPtr effect_ref, A_long which, void* data);
    A_u_longlong (*host_get_handle_size)(PF_Handle pf_handle);
    void* more[10];  // iterate_origin_non_clip_src, iterate_generic, host_resize_handle, the 16-bit
                     // sampling, fill, premultiply and iterate calls
    PF_Err (*get_pixel_data8)(PF_EffectWorld* worldP, void* pixelsP0, PF_Pixel8** pixPP);
    // Like its 8-bit twin, leaves a null in pixPP when the world has another depth, so the pointer
    // needs a test as well as the error code.
    PF_Err (*get_pixel_data16)(PF_EffectWorld* worldP, void* pixelsP0, PF_Pixel16** pixPP);
    A_long reserved[1];
} PF_UtilCallbacks;

// What the host tells the plug-in on each command. The pointers and handles in it are the host's
// to set; new values go back through PF_OutData.
typedef struct PF_InData {
    PF_InteractCallbacks inter;
    PF_UtilCallbacks* utils;
    PF_ProgPtr effect_ref;
    PF_Quality quality;
    PF_SpecVersion version;
    A_long serial_num;
    // Compared with PF_APPL_ID_PREMIERE or PF_APPL_ID_AFTER_EFFECTS to tell which host is calling.
    A_long appl_id;
    A_long num_params;
    A_long reserved;
    A_long what_cpu;
    A_long what_fpu;
    A_long current_time;
    A_long time_step;
    A_long total_time;
    A_long local_time_step;
    // Units per second for the times above: current_time 50 at time_scale 25 is second 2.
    A_u_long time_scale;
    PF_Field field;
    PF_Fixed shutter_angle;
    A_long width;
    A_long height;
    PF_Rect extent_hint;
    A_long output_origin_x;
    A_long output_origin_y;
    // A fraction, num over den: 1/2 at half resolution. Distances given in full-size pixels are
    // multiplied by it before they are used on the downsampled image.
    PF_RationalScale downsample_x;
    PF_RationalScale downsample_y;
    PF_RationalScale pixel_aspect_ratio;
    PF_InFlags in_flags;
    // Handles stored in PF_OutData by an earlier command come back here and in the next two
    // fields.
    PF_Handle global_data;
    PF_Handle sequence_data;
    PF_Handle frame_data;
    A_long start_sampL;
    A_long dur_sampL;
    A_long total_sampL;
    void* src_snd[4];
    // The way to the tables in sdk/pf_suites.h: a suite is acquired by name and version number,
    // and released again after use.
    SPBasicSuite* pica_basicP;
    A_long pre_effect_source_origin_x;
    A_long pre_effect_source_origin_y;
    PF_Fixed shutter_phase;
} PF_InData;

// Has the same size as PF_InData, 408 bytes, but another layout: global_data is at 40 here and at
// 312 there.
typedef struct PF_OutData {
    A_u_long my_version;
    // Holds 31 characters and the terminator. It ends at offset 36, and four padding bytes align
    // the handle after it to 40.
    A_char name[PF_MAX_EFFECT_NAME_LEN + 1];
    PF_Handle global_data;
    A_long num_params;
    PF_Handle sequence_data;
    A_long flat_sdata_size;
    PF_Handle frame_data;
    A_long width;
    A_long height;
    PF_Point origin;
    // At GLOBAL_SETUP this word and out_flags2 must equal the eGLO and eGL2 values in the PiPL.
    PF_OutFlags out_flags;
    // Text for the user, at most 255 characters and a terminator; a longer message would run into
    // the sound fields behind it.
    A_char return_msg[PF_MAX_EFFECT_MSG_LEN + 1];
    A_long start_sampL;
    A_long dur_sampL;
    void* dest_snd[4];
    PF_OutFlags2 out_flags2;
} PF_OutData;

static_assert(sizeof(PF_InteractCallbacks) == 176);
static_assert(offsetof(PF_InteractCallbacks, checkout_param) == 0);
static_assert(offsetof(PF_InteractCallbacks, checkin_param) == 8);
static_assert(offsetof(PF_InteractCallbacks, add_param) == 16);
static_assert(offsetof(PF_InteractCallbacks, abort) == 24);
static_assert(offsetof(PF_InteractCallbacks, progress) == 32);

static_assert(sizeof(PF_ANSICallbacks) == 160);
static_assert(offsetof(PF_ANSICallbacks, sprintf) == 120);
static_assert(offsetof(PF_ANSICallbacks, strcpy) == 128);

static_assert(sizeof(PF_UtilCallbacks) == 552);
static_assert(offsetof(PF_UtilCallbacks, copy) == 64);
static_assert(offsetof(PF_UtilCallbacks, host_new_handle) == 160);
static_assert(offsetof(PF_UtilCallbacks, host_lock_handle) == 168);
static_assert(offsetof(PF_UtilCallbacks, host_unlock_handle) == 176);
static_assert(offsetof(PF_UtilCallbacks, host_dispose_handle) == 184);
static_assert(offsetof(PF_UtilCallbacks, ansi) == 208);
static_assert(offsetof(PF_UtilCallbacks, ansi.sprintf) == 328);
static_assert(offsetof(PF_UtilCallbacks, ansi.strcpy) == 336);
static_assert(offsetof(PF_UtilCallbacks, get_platform_data) == 432);
static_assert(offsetof(PF_UtilCallbacks, host_get_handle_size) == 440);
static_assert(offsetof(PF_UtilCallbacks, get_pixel_data8) == 528);
static_assert(offsetof(PF_UtilCallbacks, get_pixel_data16) == 536);

// The size alone does not prove the layout: shutter_phase ends at 404 and four padding bytes
// follow, so an extra A_long at the end would still give 408. The offsets below catch shifts that
// the total hides.
static_assert(sizeof(PF_InData) == 408);
static_assert(offsetof(PF_InData, inter) == 0);
static_assert(offsetof(PF_InData, utils) == 176);
static_assert(offsetof(PF_InData, effect_ref) == 184);
static_assert(offsetof(PF_InData, quality) == 192);
static_assert(offsetof(PF_InData, version) == 196);
static_assert(offsetof(PF_InData, serial_num) == 200);
static_assert(offsetof(PF_InData, appl_id) == 204);
static_assert(offsetof(PF_InData, num_params) == 208);
static_assert(offsetof(PF_InData, current_time) == 224);
static_assert(offsetof(PF_InData, time_step) == 228);
static_assert(offsetof(PF_InData, total_time) == 232);
static_assert(offsetof(PF_InData, time_scale) == 240);
static_assert(offsetof(PF_InData, width) == 252);
static_assert(offsetof(PF_InData, height) == 256);
static_assert(offsetof(PF_InData, extent_hint) == 260);
static_assert(offsetof(PF_InData, downsample_x) == 284);
static_assert(offsetof(PF_InData, downsample_y) == 292);
static_assert(offsetof(PF_InData, pixel_aspect_ratio) == 300);
static_assert(offsetof(PF_InData, in_flags) == 308);
static_assert(offsetof(PF_InData, global_data) == 312);
static_assert(offsetof(PF_InData, sequence_data) == 320);
static_assert(offsetof(PF_InData, frame_data) == 328);
static_assert(offsetof(PF_InData, src_snd) == 352);
static_assert(offsetof(PF_InData, pica_basicP) == 384);
static_assert(offsetof(PF_InData, shutter_phase) == 400);

static_assert(sizeof(PF_OutData) == 408);
static_assert(offsetof(PF_OutData, my_version) == 0);
static_assert(offsetof(PF_OutData, name) == 4);
static_assert(offsetof(PF_OutData, global_data) == 40);
static_assert(offsetof(PF_OutData, num_params) == 48);
static_assert(offsetof(PF_OutData, sequence_data) == 56);
static_assert(offsetof(PF_OutData, frame_data) == 72);
static_assert(offsetof(PF_OutData, width) == 80);
static_assert(offsetof(PF_OutData, height) == 84);
static_assert(offsetof(PF_OutData, origin) == 88);
static_assert(offsetof(PF_OutData, out_flags) == 96);
static_assert(offsetof(PF_OutData, return_msg) == 100);
static_assert(offsetof(PF_OutData, dest_snd) == 368);
static_assert(offsetof(PF_OutData, out_flags2) == 400);

// The plug-in's one export.
typedef PF_Err (*PF_EntryPointFunc)(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                                    PF_LayerDef* output, void* extra);

}  // extern "C"
