// Records of the smart pre-render / smart render pair. Layouts checked
// against the After Effects 17.1 SDK headers (64-bit).
#pragma once
#include <cstddef>

#include "sdk/pf_world.h"

extern "C" {

// What the host asks of the effect's output; 44 bytes.
typedef struct {
    PF_LRect rect;
    PF_Field field;
    PF_ChannelMask channel_mask;
    PF_Boolean preserve_rgb_of_zero_alpha;
    // Brings the flag byte at offset 24 up to 28; the four reserved words then end the record at
    // 44.
    char unused[3];
    A_long reserved[4];
} PF_RenderRequest;
static_assert(sizeof(PF_RenderRequest) == 44, "the host's render request is 44 bytes");
static_assert(offsetof(PF_RenderRequest, rect) == 0);
static_assert(offsetof(PF_RenderRequest, field) == 16);
static_assert(offsetof(PF_RenderRequest, channel_mask) == 20);
static_assert(offsetof(PF_RenderRequest, preserve_rgb_of_zero_alpha) == 24);

typedef struct {
    // The part that can really be delivered for this request. It may be smaller than the rectangle
    // asked for, or empty, while max_result_rect does not depend on the request.
    PF_LRect result_rect;
    PF_LRect max_result_rect;
    PF_RationalScale par;
    PF_Boolean solid;  // full alpha throughout result_rect
    PF_Boolean reservedB[3];
    A_long ref_width;  // the layer's size before any effect
    A_long ref_height;
    A_long reserved[6];
} PF_CheckoutResult;
static_assert(sizeof(PF_CheckoutResult) == 76);
static_assert(offsetof(PF_CheckoutResult, result_rect) == 0);
static_assert(offsetof(PF_CheckoutResult, max_result_rect) == 16);
static_assert(offsetof(PF_CheckoutResult, par) == 32);
static_assert(offsetof(PF_CheckoutResult, solid) == 40);
static_assert(offsetof(PF_CheckoutResult, ref_width) == 44);
static_assert(offsetof(PF_CheckoutResult, ref_height) == 48);

typedef struct {
    PF_RenderRequest output_request;
    // Bits per channel: 8, 16 or 32. It ends at offset 46, and two padding bytes put gpu_data at
    // 48.
    A_short bitdepth;
    const void* gpu_data;
    A_long what_gpu;
    A_u_long device_index;
} PF_PreRenderInput;
static_assert(sizeof(PF_PreRenderInput) == 64);
static_assert(offsetof(PF_PreRenderInput, bitdepth) == 44);
static_assert(offsetof(PF_PreRenderInput, gpu_data) == 48);

// PF_PreRenderOutput flags.
enum {
    // The result rectangle may reach beyond the request.
    PF_RenderOutputFlag_RETURNS_EXTRA_PIXELS = 0x1,
};

// Called by the host once it no longer needs the pre-render data.
typedef void (*PF_DeletePreRenderDataFunc)(void* pre_render_data);

// Filled by the plug-in during pre-render. The rectangles tell the host what the render will
// cover, so they have to be set even when there is nothing to draw.
typedef struct {
    PF_LRect result_rect;
    PF_LRect max_result_rect;
    PF_Boolean solid;
    PF_Boolean reserved;
    // Only 16 bits wide, unlike the other flag words, and set from the PF_RenderOutputFlag values.
    A_short flags;
    // Passes to the host, which hands it to the render in PF_SmartRenderInput and frees it through
    // the function below. The render only borrows it, and may not come at all, so freeing it there
    // would either leak or free twice.
    void* pre_render_data;
    PF_DeletePreRenderDataFunc delete_pre_render_data_func;
} PF_PreRenderOutput;
static_assert(sizeof(PF_PreRenderOutput) == 56);
static_assert(offsetof(PF_PreRenderOutput, result_rect) == 0);
static_assert(offsetof(PF_PreRenderOutput, max_result_rect) == 16);
static_assert(offsetof(PF_PreRenderOutput, solid) == 32);
static_assert(offsetof(PF_PreRenderOutput, flags) == 34);
static_assert(offsetof(PF_PreRenderOutput, pre_render_data) == 40);
static_assert(offsetof(PF_PreRenderOutput, delete_pre_render_data_func) == 48);

typedef struct {
    // The plug-in picks checkout_idL itself, a different one for each checkout, and uses the same
    // number later to fetch the pixels. The index names the layer parameter, 0 being the effect's
    // own input.
    PF_Err (*checkout_layer)(PF_ProgPtr effect_ref, A_long index, A_long checkout_idL, const PF_RenderRequest* req,
                             A_long what_time, A_long time_step, A_u_long time_scale,
                             PF_CheckoutResult* checkout_result);
    // Adds bytes to the identity under which the host caches the frame. Anything that changes the
    // picture but is not a parameter belongs here, or an old frame may be reused.
    PF_Err (*GuidMixInPtr)(PF_ProgPtr effect_ref, A_u_long buf_sizeLu, const void* buf);
} PF_PreRenderCallbacks;
static_assert(sizeof(PF_PreRenderCallbacks) == 16);

// Arrives as the untyped extra argument of the entry point on PF_Cmd_SMART_PRE_RENDER; casting it
// on another command reads a different record.
typedef struct {
    PF_PreRenderInput* input;
    PF_PreRenderOutput* output;
    PF_PreRenderCallbacks* cb;
} PF_PreRenderExtra;
static_assert(sizeof(PF_PreRenderExtra) == 24);
static_assert(offsetof(PF_PreRenderExtra, output) == 8);
static_assert(offsetof(PF_PreRenderExtra, cb) == 16);

// Starts with the request it answers, as the pre-render input does.
typedef struct {
    PF_RenderRequest output_request;
    A_short bitdepth;
    // Sits where PF_PreRenderInput has gpu_data, at 48, and moves gpu_data to 56. The two inputs
    // agree only up to bitdepth and cannot be cast to each other.
    void* pre_render_data;  // what pre-render left in its output record
    const void* gpu_data;
    A_long what_gpu;
    A_u_long device_index;
} PF_SmartRenderInput;
static_assert(sizeof(PF_SmartRenderInput) == 72);
static_assert(offsetof(PF_SmartRenderInput, bitdepth) == 44);
static_assert(offsetof(PF_SmartRenderInput, pre_render_data) == 48);
static_assert(offsetof(PF_SmartRenderInput, gpu_data) == 56);
static_assert(offsetof(PF_SmartRenderInput, what_gpu) == 64);
static_assert(offsetof(PF_SmartRenderInput, device_index) == 68);

typedef struct {
    // Works only for ids that were checked out during pre-render. The pixels belong to the host
    // and must not be used after checkin_layer_pixels.
    PF_Err (*checkout_layer_pixels)(PF_ProgPtr effect_ref, A_long checkout_idL, PF_EffectWorld** pixels);
    PF_Err (*checkin_layer_pixels)(PF_ProgPtr effect_ref, A_long checkout_idL);
    PF_Err (*checkout_output)(PF_ProgPtr effect_ref, PF_EffectWorld** output);
} PF_SmartRenderCallbacks;
static_assert(sizeof(PF_SmartRenderCallbacks) == 24);
static_assert(offsetof(PF_SmartRenderCallbacks, checkin_layer_pixels) == 8);
static_assert(offsetof(PF_SmartRenderCallbacks, checkout_output) == 16);

// The extra argument on PF_Cmd_SMART_RENDER. It has no output record, since the result is drawn
// into the world from checkout_output.
typedef struct {
    PF_SmartRenderInput* input;
    PF_SmartRenderCallbacks* cb;
} PF_SmartRenderExtra;
static_assert(sizeof(PF_SmartRenderExtra) == 16);
static_assert(offsetof(PF_SmartRenderExtra, cb) == 8);

}  // extern "C"
