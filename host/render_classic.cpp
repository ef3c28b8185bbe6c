// PF_Cmd_RENDER: the parameter array and the output world come with the
// command. In Premiere Pro the frame passes through unchanged.
#include "host/dispatch_kernel.h"
#include "host/render_entry.h"
#include "hostbase/suite_cache.h"
#include "sdk/pf_suites.h"
#include "settings/param_values.h"

namespace lunsen {
namespace {

// Asks `get` for the input and then the output world. The format is set when
// both calls succeed and both give pixels of that depth; the first failing
// call's error ends the decision.
template <class Pixel>
PF_Err TryPixelFormat(PF_Err (*get)(PF_EffectWorld*, void*, Pixel**), PF_EffectWorld* input, PF_EffectWorld* output,
                      PF_PixelFormat format, PF_PixelFormat* chosen) {
    Pixel* in_pixels = nullptr;
    Pixel* out_pixels = nullptr;
    if (PF_Err err = get(input, input->data, &in_pixels)) return err;
    if (PF_Err err = get(output, output->data, &out_pixels)) return err;
    if (in_pixels && out_pixels) *chosen = format;
    return PF_Err_NONE;
}

}  // namespace

PF_Err ClassicRender(PF_InData* in_data, PF_ParamDef* params[], PF_LayerDef* output) {
    SuiteCache suites(in_data);
    PF_EffectWorld* input = &params[0]->u.ld;
    if (in_data->appl_id == PF_APPL_ID_PREMIERE) {
        // Premiere Pro has no "PF World Transform Suite"; its utility
        // callbacks' copy is the equivalent it offers.
        if (!in_data->utils || !in_data->utils->copy) return PF_Err_BAD_CALLBACK_PARAM;
        return in_data->utils->copy(in_data->effect_ref, input, output, nullptr, nullptr);
    }

    RenderJob job = FactoryRenderJob(in_data);
    job.input = input;
    job.output = output;
    ReadParamValues(job.values, params);

    // A world with 16-bit pixels is "ae16" even if it also answered as 8-bit.
    const PF_UtilCallbacks* utils = in_data->utils;
    if (PF_Err err = TryPixelFormat(utils->get_pixel_data8, input, output, PF_PixelFormat_ARGB32, &job.pixelFormat))
        return err;
    if (PF_Err err = TryPixelFormat(utils->get_pixel_data16, input, output, PF_PixelFormat_ARGB64, &job.pixelFormat))
        return err;
    // Neither depth: the job stays "badf" and the dispatch refuses it.
    return DispatchKernel(job);
}

}  // namespace lunsen
