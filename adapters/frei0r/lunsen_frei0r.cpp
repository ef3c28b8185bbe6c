// The frei0r filter "lunsen_smooth": RGBA8888 frames, straight alpha, through
// the engine's 8-bit kernels (plain, key, inverted key). Parameters map onto
// the effect's controls as frei0r_params.h says.
//
// A frame the filter cannot render (no frame, a size of zero or too large,
// a parameter outside 0..1) comes out as a copy of the input, and the reason
// goes to stderr once, until it changes: frei0r gives a filter no other way
// to say no.
#include <cstdio>
#include <new>
#include <string>

#include "adapters/frei0r/frei0r_params.h"
#include "adapters/rgba_render.h"

#define LUNSEN_F0R_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using namespace lunsen::adapters;
using namespace lunsen::adapters::frei0r;

struct Instance {
    unsigned width = 0;
    unsigned height = 0;
    Frei0rValues values = DefaultValues();
    RgbaRenderer renderer;
    std::string reported;  // the last refusal written to stderr

    void Report(const std::string& why) {
        if (why == reported) return;
        reported = why;
        if (!why.empty()) std::fprintf(stderr, "lunsen_smooth: %s; the frame passes through unchanged\n", why.c_str());
    }
};

bool IsColour(int index) {
    return kParamControls[static_cast<size_t>(index)]->kind == lunsen::effect::ControlKind::kColor;
}

}  // namespace

LUNSEN_F0R_EXPORT int f0r_init() { return 1; }

LUNSEN_F0R_EXPORT void f0r_deinit() {}

LUNSEN_F0R_EXPORT void f0r_get_plugin_info(f0r_plugin_info_t* info) {
    if (!info) return;
    info->name = "lunsen_smooth";
    info->author = "lunsen";
    info->plugin_type = F0R_PLUGIN_TYPE_FILTER;
    info->color_model = F0R_COLOR_MODEL_RGBA8888;
    info->frei0r_version = FREI0R_MAJOR_VERSION;
    info->major_version = 1;
    info->minor_version = 0;
    info->num_params = kParamCount;
    info->explanation = "Smooths aliased (stair-stepped) colour edges, optionally after keying out one colour";
}

LUNSEN_F0R_EXPORT void f0r_get_param_info(f0r_param_info_t* info, int index) {
    if (!info || index < 0 || index >= kParamCount) return;
    const ParamInfo& param = InfoOf(static_cast<ParamIndex>(index));
    info->name = param.name;
    info->type = param.type;
    info->explanation = param.explanation.c_str();
}

LUNSEN_F0R_EXPORT f0r_instance_t f0r_construct(unsigned int width, unsigned int height) {
    // Any size is taken here; one the filter cannot render is refused frame
    // by frame, with the copy, rather than failing the host's whole graph.
    auto* instance = new (std::nothrow) Instance;
    if (instance) {
        instance->width = width;
        instance->height = height;
    }
    return instance;
}

LUNSEN_F0R_EXPORT void f0r_destruct(f0r_instance_t instance) { delete static_cast<Instance*>(instance); }

LUNSEN_F0R_EXPORT void f0r_set_param_value(f0r_instance_t instance, f0r_param_t param, int index) {
    if (!instance || !param || index < 0 || index >= kParamCount) return;
    double* slot = &static_cast<Instance*>(instance)->values.units[kFirstSlots[static_cast<size_t>(index)]];
    if (IsColour(index)) {
        const auto& colour = *static_cast<const f0r_param_color_t*>(param);
        slot[0] = colour.r, slot[1] = colour.g, slot[2] = colour.b;
    } else {
        *slot = *static_cast<const double*>(param);
    }
}

LUNSEN_F0R_EXPORT void f0r_get_param_value(f0r_instance_t instance, f0r_param_t param, int index) {
    if (!instance || !param || index < 0 || index >= kParamCount) return;
    const double* slot = &static_cast<Instance*>(instance)->values.units[kFirstSlots[static_cast<size_t>(index)]];
    if (IsColour(index)) {
        // The channels came as floats, so they go back exactly.
        *static_cast<f0r_param_color_t*>(param) =
            f0r_param_color_t{static_cast<float>(slot[0]), static_cast<float>(slot[1]), static_cast<float>(slot[2])};
    } else {
        *static_cast<double*>(param) = *slot;
    }
}

LUNSEN_F0R_EXPORT void f0r_update(f0r_instance_t instance, double, const uint32_t* inframe, uint32_t* outframe) {
    if (!instance) return;
    auto* self = static_cast<Instance*>(instance);
    try {
        lunsen::EffectSettings settings{};
        std::string why = ToSettings(self->values, settings);
        why = why.empty() ? self->renderer.Render(lunsen::PixelDepth::Bits8, inframe, outframe, self->width,
                                                  self->height, settings)
                          : RgbaRenderer::PassThrough(lunsen::PixelDepth::Bits8, inframe, outframe, self->width,
                                                      self->height, std::move(why));
        self->Report(why);
    } catch (...) {
        // Only a refusal's words can fail (no memory for them); no exception
        // leaves for the host, and the frame still passes through.
        RgbaRenderer::PassThrough(lunsen::PixelDepth::Bits8, inframe, outframe, self->width, self->height, {});
    }
}
