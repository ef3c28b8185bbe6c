// Rendering: the classic render call, the smart pre-render / render pair and
// the callbacks of their extra records. Each render call works on its own
// copies of the in/out records and of the parameter array, so threads may
// render through one shared host at once; the out record is stored back into
// the host's when the call ends.
#include <algorithm>
#include <stdexcept>

#include "hostrt/host_call.h"

namespace hostrt {
namespace {

constexpr PF_ChannelMask kAllChannels = 0xF;  // alpha, red, green, blue

PF_Rect FrameRect(const World& world) { return PF_Rect{0, 0, world.width(), world.height()}; }

bool IsEmptyRect(const PF_LRect& r) { return !(r.left < r.right && r.top < r.bottom); }

PF_LRect Intersection(const PF_LRect& a, const PF_LRect& b) {
    const PF_LRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                     std::min(a.bottom, b.bottom)};
    return IsEmptyRect(r) ? PF_LRect{0, 0, 0, 0} : r;
}

bool SameRect(const PF_LRect& a, const PF_LRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// "SmartFX", PF_CheckoutResult: the result is the request clipped to the
// layer's pixels (empty for an empty request), the maximum result the whole
// layer, whatever was asked.
PF_CheckoutResult LayerAnswer(const World& layer, const PF_RenderRequest& request) {
    PF_CheckoutResult result{};
    result.result_rect = Intersection(request.rect, FrameRect(layer));
    result.max_result_rect = FrameRect(layer);
    result.par = PF_RationalScale{1, 1};
    result.ref_width = layer.width();
    result.ref_height = layer.height();
    return result;
}

// The pixels of one checkout: the layer's own world when it covers the whole
// layer, otherwise a world over that part of the layer's pixels, with the
// layer's rowbytes and its origin in the layer ("PF_EffectWorld / PF_LayerDef":
// an effect may get a subregion of a larger world).
PF_EffectWorld LayerView(World& layer, const PF_LRect& rect) {
    PF_EffectWorld view = *layer.def();
    const PF_LRect r = IsEmptyRect(rect) ? PF_LRect{0, 0, 0, 0} : rect;
    view.data = layer.row(r.top) + static_cast<ptrdiff_t>(r.left) * layer.bytesPerPixel();
    view.width = r.right - r.left;
    view.height = r.bottom - r.top;
    view.extent_hint = PF_Rect{0, 0, view.width, view.height};
    view.origin_x = r.left;
    view.origin_y = r.top;
    return view;
}

PF_InData FrameInData(const PF_InData& host_in, const HostProfile& profile, int width, int height) {
    PF_InData in = host_in;
    in.width = width;
    in.height = height;
    in.extent_hint = profile.extentHint ? PF_Rect{0, 0, width, height} : PF_Rect{0, 0, 0, 0};
    return in;
}

void RequireSmartRender(const HostProfile& profile) {
    if (!profile.smartRender) throw std::logic_error("hostsim: " + profile.name + " sends no smart render commands");
}

// Looks up the calling host and this call's smart frame; logs a misuse when
// a smart callback arrives outside the pair.
Host::Impl* SmartCaller(PF_ProgPtr effect_ref, const char* callback, SmartFrame** frame) {
    Host::Impl* impl = CurrentImpl();
    *frame = CurrentFrame();
    if (!impl) return nullptr;
    if (!*frame) impl->Misuse(callback, ": outside a smart render call");
    if (!impl->OwnRef(effect_ref, callback)) return nullptr;
    return *frame ? impl : nullptr;
}

}  // namespace

PF_Err CheckoutLayer(PF_ProgPtr effect_ref, A_long index, A_long checkout_id, const PF_RenderRequest* req,
                     A_long what_time, A_long time_step, A_u_long time_scale, PF_CheckoutResult* result) {
    auto report = [&](Host::Impl& impl) {
        if (req && impl.observer)
            impl.observer->LayerCheckoutCalled(
                LayerCheckout{index, checkout_id, *req, what_time, time_step, time_scale});
    };
    return HostCall(Callback::CheckoutLayer, report, [&](Host::Impl&) -> PF_Err {
        SmartFrame* frame = nullptr;
        Host::Impl* impl = SmartCaller(effect_ref, "checkout_layer", &frame);
        if (!impl || !req || !result) return PF_Err_BAD_CALLBACK_PARAM;
        if (index != 0) return PF_Err_INVALID_INDEX;  // the effect has one layer, its input
        frame->checkoutIds.push_back(checkout_id);
        *result = frame->layer ? LayerAnswer(*frame->layer, *req) : frame->layerResult;
        frame->checkoutRects[checkout_id] = result->result_rect;
        return PF_Err_NONE;
    });
}

PF_Err GuidMixIn(PF_ProgPtr, A_u_long, const void*) { return PF_Err_NONE; }

PF_Err CheckoutLayerPixels(PF_ProgPtr effect_ref, A_long checkout_id, PF_EffectWorld** pixels) {
    return HostCall(Callback::CheckoutLayerPixels, [&](Host::Impl&) -> PF_Err {
        SmartFrame* frame = nullptr;
        Host::Impl* impl = SmartCaller(effect_ref, "checkout_layer_pixels", &frame);
        if (!impl || !pixels) return PF_Err_BAD_CALLBACK_PARAM;
        const auto& ids = frame->checkoutIds;
        if (!frame->input || std::find(ids.begin(), ids.end(), checkout_id) == ids.end()) {
            impl->Misuse("checkout_layer_pixels: id not checked out at pre-render");
            return PF_Err_BAD_CALLBACK_PARAM;
        }
        *pixels = frame->input;
        if (frame->layer) {
            const PF_LRect rect = frame->checkoutRects[checkout_id];
            const PF_LRect whole = FrameRect(*frame->layer);
            // A layer without pixels is handed out as it is.
            if (!IsEmptyRect(whole) && !SameRect(rect, whole)) {
                frame->views[checkout_id] = LayerView(*frame->layer, rect);
                *pixels = &frame->views[checkout_id];
            }
        }
        ++frame->pixelsCheckedOut[checkout_id];
        impl->Count(HostEvent::LayerPixelsOut);
        return PF_Err_NONE;
    });
}

PF_Err CheckinLayerPixels(PF_ProgPtr effect_ref, A_long checkout_id) {
    return HostCall(Callback::CheckinLayerPixels, [&](Host::Impl&) -> PF_Err {
        SmartFrame* frame = nullptr;
        Host::Impl* impl = SmartCaller(effect_ref, "checkin_layer_pixels", &frame);
        if (!impl) return PF_Err_BAD_CALLBACK_PARAM;
        int& open = frame->pixelsCheckedOut[checkout_id];
        if (open == 0) {
            impl->Misuse("checkin_layer_pixels: layer not checked out");
            return PF_Err_BAD_CALLBACK_PARAM;
        }
        --open;
        impl->Count(HostEvent::LayerPixelsIn);
        return PF_Err_NONE;
    });
}

PF_Err CheckoutOutput(PF_ProgPtr effect_ref, PF_EffectWorld** output) {
    return HostCall(Callback::CheckoutOutput, [&](Host::Impl&) -> PF_Err {
        SmartFrame* frame = nullptr;
        Host::Impl* impl = SmartCaller(effect_ref, "checkout_output", &frame);
        if (!impl || !output || !frame->output) return PF_Err_BAD_CALLBACK_PARAM;
        *output = frame->output;
        return PF_Err_NONE;
    });
}

PF_Err Host::render(World& input, World& output) {
    if (!impl_->profile.deepWorlds && (input.depth() != PixelDepth::Bits8 || output.depth() != PixelDepth::Bits8))
        throw std::invalid_argument("hostsim: " + impl_->profile.name + " hands effects 8-bit worlds only");
    PF_InData in = FrameInData(in_data_, impl_->profile, input.width(), input.height());
    PF_OutData out{};
    std::vector<PF_ParamDef> params;
    {
        std::lock_guard lock(impl_->mutex);
        params = params_;
    }
    if (params.empty()) params.emplace_back();
    // params[0] is the input layer: a copy of the input world's record,
    // which the host still recognises by its pixel pointer.
    params[0].param_type = PF_Param_LAYER;
    params[0].u.ld = *input.def();
    std::vector<PF_ParamDef*> pointers;
    for (PF_ParamDef& p : params) pointers.push_back(&p);
    pointers.push_back(nullptr);

    const PF_Err err = impl_->Send(PF_Cmd_RENDER, &in, &out, pointers.data(), output.def(), nullptr, nullptr);
    std::lock_guard lock(impl_->mutex);
    out_data_ = out;
    return err;
}

namespace {

PF_PreRenderInput PreRenderInput(const PF_RenderRequest& request, PixelDepth depth) {
    PF_PreRenderInput input{};
    input.output_request = request;
    input.bitdepth = static_cast<A_short>(lunsen::effect::BitsPerChannel(depth));
    return input;
}

}  // namespace

PF_Err Host::smartPreRender(const PF_RenderRequest& request, const PF_CheckoutResult& layer_result,
                            PF_PreRenderOutput& output) {
    RequireSmartRender(impl_->profile);
    SmartFrame frame;
    frame.layerResult = layer_result;
    PF_InData in = in_data_;
    PF_OutData out{};
    PF_PreRenderInput input = PreRenderInput(request, PixelDepth::Bits8);
    PF_PreRenderCallbacks callbacks{CheckoutLayer, GuidMixIn};
    PF_PreRenderExtra extra{&input, &output, &callbacks};
    const PF_Err err = impl_->Send(PF_Cmd_SMART_PRE_RENDER, &in, &out, nullptr, nullptr, &extra, &frame);
    std::lock_guard lock(impl_->mutex);
    out_data_ = out;
    if (impl_->observer) impl_->observer->PreRendered(output);
    return err;
}

namespace {

// One smart pre-render / render pair for `request_rect` of `layer`. The
// output world comes from `output_for`, given what pre-render returned; when
// it gives none, the host renders nothing ("SmartFX": render may never be
// called). `out` ends as the out record of the last command sent.
template <class OutputFor>
PF_Err SmartPair(Host::Impl& impl, PF_InData in, World& layer, const PF_LRect& request_rect, OutputFor&& output_for,
                 PF_OutData& out) {
    SmartFrame frame;
    frame.layer = &layer;
    frame.input = layer.def();
    out = PF_OutData{};

    PF_RenderRequest request{};
    request.rect = request_rect;
    request.channel_mask = kAllChannels;
    PF_PreRenderInput pre_input = PreRenderInput(request, layer.depth());
    PF_PreRenderOutput pre_output{};
    PF_PreRenderCallbacks pre_callbacks{CheckoutLayer, GuidMixIn};
    PF_PreRenderExtra pre_extra{&pre_input, &pre_output, &pre_callbacks};
    PF_Err err = impl.Send(PF_Cmd_SMART_PRE_RENDER, &in, &out, nullptr, nullptr, &pre_extra, &frame);
    if (impl.observer) {
        std::lock_guard lock(impl.mutex);
        impl.observer->PreRendered(pre_output);
    }

    if (err == PF_Err_NONE) frame.output = output_for(pre_output);
    if (err == PF_Err_NONE && frame.output) {
        out = PF_OutData{};
        PF_SmartRenderInput render_input{};
        render_input.output_request = pre_input.output_request;
        render_input.bitdepth = pre_input.bitdepth;
        render_input.pre_render_data = pre_output.pre_render_data;
        PF_SmartRenderCallbacks render_callbacks{CheckoutLayerPixels, CheckinLayerPixels, CheckoutOutput};
        PF_SmartRenderExtra render_extra{&render_input, &render_callbacks};
        err = impl.Send(PF_Cmd_SMART_RENDER, &in, &out, nullptr, nullptr, &render_extra, &frame);
    }

    // The host is done with the pre-render data once the frame is rendered
    // (or its pre-render failed); the plug-in's deletion function may call
    // back into this host.
    if (pre_output.delete_pre_render_data_func) {
        {
            CurrentScope scope(&impl, nullptr, -1);
            pre_output.delete_pre_render_data_func(pre_output.pre_render_data);
        }
        if (impl.observer) {
            std::lock_guard lock(impl.mutex);
            impl.Count(HostEvent::PreRenderDataDeleted);
        }
    }
    return err;
}

}  // namespace

PF_Err Host::smartRender(World& input, World& output) {
    RequireSmartRender(impl_->profile);
    PF_OutData out{};
    const PF_Err err = SmartPair(
        *impl_, FrameInData(in_data_, impl_->profile, input.width(), input.height()), input, FrameRect(input),
        [&](const PF_PreRenderOutput&) { return output.def(); }, out);
    std::lock_guard lock(impl_->mutex);
    out_data_ = out;
    return err;
}

AreaRender Host::smartRenderArea(World& layer, const PF_LRect& request) {
    RequireSmartRender(impl_->profile);
    AreaRender area;
    // "SmartFX", result_rect: the output is the result clipped to the
    // request, unless the effect said it returns extra pixels; the host
    // allocates the output world for that rectangle, placed by its origin.
    auto output_for = [&](const PF_PreRenderOutput& pre) -> PF_EffectWorld* {
        const PF_LRect rect = (pre.flags & PF_RenderOutputFlag_RETURNS_EXTRA_PIXELS)
                                  ? pre.result_rect
                                  : Intersection(pre.result_rect, request);
        if (IsEmptyRect(rect)) return nullptr;
        const int width = rect.right - rect.left, height = rect.bottom - rect.top;
        area.output = std::make_unique<World>(layer.depth(), width, height, PaddedRowbytes(width, layer.depth()));
        std::fill(area.output->bytes().begin(), area.output->bytes().end(), kFreshMemoryByte);
        area.output->setOrigin(rect.left, rect.top);
        return area.output->def();
    };
    PF_OutData out{};
    area.err = SmartPair(*impl_, FrameInData(in_data_, impl_->profile, layer.width(), layer.height()), layer, request,
                         output_for, out);
    if (area.err != PF_Err_NONE) area.output.reset();
    std::lock_guard lock(impl_->mutex);
    out_data_ = out;
    return area;
}

PF_Err Host::renderFrame(World& input, World& output) {
    return impl_->profile.smartRender ? smartRender(input, output) : render(input, output);
}

}  // namespace hostrt
