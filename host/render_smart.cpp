// The smart pair. Pre-render asks for the whole layer, whatever area is asked
// of the effect, and hands the frame's parameter values to render in a host
// handle; render checks the worlds out, asks for their pixel format and runs
// the kernel.
#include <algorithm>
#include <exception>

#include "host/dispatch_kernel.h"
#include "host/pre_render_record.h"
#include "host/render_entry.h"
#include "hostbase/suite_cache.h"
#include "sdk/pf_suites.h"
#include "settings/param_values.h"

namespace lunsen {
namespace {

bool IsEmpty(const PF_LRect& r) { return !(r.left < r.right && r.top < r.bottom); }

// The output takes the input's rectangle when it has none of its own, and
// grows to hold both when both are set.
void MergeRect(PF_LRect& output, const PF_LRect& input) {
    if (IsEmpty(output)) {
        output = input;
    } else if (!IsEmpty(input)) {
        output.left = std::min(output.left, input.left);
        output.top = std::min(output.top, input.top);
        output.right = std::max(output.right, input.right);
        output.bottom = std::max(output.bottom, input.bottom);
    }
}

bool Contains(const PF_LRect& outer, const PF_LRect& inner) {
    return IsEmpty(inner) || (outer.left <= inner.left && outer.top <= inner.top && inner.right <= outer.right &&
                              inner.bottom <= outer.bottom);
}

bool Meet(const PF_LRect& a, const PF_LRect& b) {
    return !IsEmpty(a) && !IsEmpty(b) && a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Checkout ids: the layer's pixels, and the bounds-only checkout before it.
constexpr A_long kLayerCheckout = 0;
constexpr A_long kExtentCheckout = 1;

// A stair run is measured along its whole length, so a pixel's result can
// depend on pixels far beyond any area around it: every request is answered
// from the whole layer. A checkout with an empty rectangle gives the layer's
// extent (its maximum result) without rendering anything; the layer is then
// checked out over all of it. An empty request, the host asking only for the
// bounds, goes to the host as it came; so does, emptied, a request that
// misses the layer, which needs no pixels at all.
PF_Err CheckoutWholeLayer(const PF_InData* in_data, const PF_PreRenderCallbacks* cb, PF_RenderRequest request,
                          PF_CheckoutResult* result) {
    auto checkout = [&](A_long id, const PF_RenderRequest& req, PF_CheckoutResult* out) {
        return cb->checkout_layer(in_data->effect_ref, 0, id, &req, in_data->current_time, in_data->time_step,
                                  in_data->time_scale, out);
    };
    if (!IsEmpty(request.rect)) {
        PF_RenderRequest bounds = request;
        bounds.rect = PF_LRect{0, 0, 0, 0};
        PF_CheckoutResult extent{};
        if (PF_Err err = checkout(kExtentCheckout, bounds, &extent)) return err;
        request.rect = Meet(request.rect, extent.max_result_rect) ? extent.max_result_rect : PF_LRect{0, 0, 0, 0};
    }
    return checkout(kLayerCheckout, request, result);
}

const PF_HandleSuite1* HandleSuite(SuiteCache& suites) {
    return suites.Get<PF_HandleSuite1>(kPFHandleSuite, kPFHandleSuiteVersion1);
}

// The kernel's result, with a thrown failure turned into its code here, as
// the entry point would, so that the suite and the worlds still go back.
PF_Err DispatchCaught(const RenderJob& job) {
    try {
        return DispatchKernel(job);
    } catch (const HostError& e) {
        return e.code;
    } catch (const std::exception&) {
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    }
}

}  // namespace

void DeletePreRenderData(void* pre_render_data) {
    auto handle = static_cast<PF_Handle>(pre_render_data);
    if (!handle || !*handle) return;
    // A host handle points at the block's address, so the basic suite can be
    // read before any suite is at hand.
    SPBasicSuite* basic = static_cast<const PreRenderBlock*>(*handle)->basic;
    if (!basic) return;
    const void* suite = nullptr;
    if (basic->AcquireSuite(kPFHandleSuite, kPFHandleSuiteVersion1, &suite) != kSPNoError || !suite) {
        if (suite) basic->ReleaseSuite(kPFHandleSuite, kPFHandleSuiteVersion1);
        return;  // without the suite the handle cannot be given back
    }
    static_cast<const PF_HandleSuite1*>(suite)->host_dispose_handle(handle);
    basic->ReleaseSuite(kPFHandleSuite, kPFHandleSuiteVersion1);
}

PF_Err SmartPreRender(PF_InData* in_data, void* extra_data) {
    SuiteCache suites(in_data);
    auto* extra = static_cast<PF_PreRenderExtra*>(extra_data);
    const PF_RenderRequest request = extra->input->output_request;

    const PF_HandleSuite1* handles = HandleSuite(suites);
    PF_Handle handle = handles->host_new_handle(sizeof(PreRenderBlock));
    if (!handle) return PF_Err_OUT_OF_MEMORY;
    auto* block = static_cast<PreRenderBlock*>(handles->host_lock_handle(handle));
    if (!block) {
        // Nothing to render from; the frame goes ahead without pre-render data.
        handles->host_dispose_handle(handle);
        return PF_Err_NONE;
    }
    PF_PreRenderOutput* output = extra->output;
    output->pre_render_data = handle;
    output->delete_pre_render_data_func = DeletePreRenderData;

    ParamSnapshot values = FactoryDefaults;
    CheckoutParamValues(values, in_data);
    block->record = RecordOf(values);
    block->basic = in_data->pica_basicP;

    PF_CheckoutResult result{};
    const PF_Err err = CheckoutWholeLayer(in_data, extra->cb, request, &result);
    if (err == PF_Err_NONE) {
        MergeRect(output->result_rect, result.result_rect);
        MergeRect(output->max_result_rect, result.max_result_rect);
        // The host then hands render an output world of the whole result.
        if (!Contains(request.rect, output->result_rect)) output->flags |= PF_RenderOutputFlag_RETURNS_EXTRA_PIXELS;
    }
    handles->host_unlock_handle(handle);
    return err;
}

PF_Err SmartRender(PF_InData* in_data, PF_OutData* out_data, void* extra_data) {
    SuiteCache suites(in_data);
    auto* extra = static_cast<PF_SmartRenderExtra*>(extra_data);
    RenderJob job = FactoryRenderJob(nullptr);

    auto handle = static_cast<PF_Handle>(extra->input->pre_render_data);
    const PF_HandleSuite1* handles = HandleSuite(suites);
    const auto* block = handle ? static_cast<const PreRenderBlock*>(handles->host_lock_handle(handle)) : nullptr;
    if (!block) return PF_Err_NONE;  // no values for this frame: nothing is drawn
    job.inData = in_data;
    CopyRecordInto(block->record, job.values);
    handles->host_unlock_handle(handle);

    PF_SmartRenderCallbacks* cb = extra->cb;
    PF_Err err = cb->checkout_layer_pixels(in_data->effect_ref, kLayerCheckout, &job.input);
    const bool input_checked_out = err == PF_Err_NONE;
    if (!err) err = cb->checkout_output(in_data->effect_ref, &job.output);
    if (!err) {
        const void* suite = nullptr;
        err = ReportingAcquire(in_data, out_data, kPFWorldSuite, kPFWorldSuiteVersion2, &suite);
        if (!err) {
            err = static_cast<const PF_WorldSuite2*>(suite)->PF_GetPixelFormat(job.input, &job.pixelFormat);
            if (!err) err = DispatchCaught(job);
            const PF_Err release = ReportingRelease(in_data, out_data, kPFWorldSuite, kPFWorldSuiteVersion2);
            if (!err) err = release;
        }
    }
    // What was checked out goes back, whatever failed after it.
    if (input_checked_out) {
        const PF_Err checkin = cb->checkin_layer_pixels(in_data->effect_ref, kLayerCheckout);
        if (!err) err = checkin;
    }
    return err;
}

}  // namespace lunsen
