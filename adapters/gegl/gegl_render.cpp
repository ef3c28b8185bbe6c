/*
 * Carries one frame from the C interface to RgbaRenderer: the sample code becomes a pixel depth,
 * the C settings become engine settings, and the renderer's reason becomes text and a return code.
 * An empty reason is what counts as success.
 */
#include "adapters/gegl/gegl_render.h"

#include <cstdio>

#include "adapters/effect_controls.h"
#include "adapters/rgba_render.h"

namespace {

using lunsen::PixelDepth;

// Every other value names no depth and is refused.
PixelDepth DepthOf(int samples) {
    switch (samples) {
    case LUNSEN_GEGL_U8: return PixelDepth::Bits8;
    case LUNSEN_GEGL_U16: return PixelDepth::Bits16;
    case LUNSEN_GEGL_FLOAT: return PixelDepth::Float32;
    default: return static_cast<PixelDepth>(-1);
    }
}

}  // namespace

extern "C" int lunsen_gegl_render(int samples, const void* in, void* out, long width, long height,
                                  const LunsenGeglSettings* s, char* why, size_t why_size) {
    const PixelDepth depth = DepthOf(samples);
    std::string reason;
    if (!s) {
        reason = lunsen::adapters::RgbaRenderer::PassThrough(depth, in, out, width, height, "no settings");
    } else {
        // The flags are reduced to 0 or 1, so any non-zero int from C switches them on.
        const lunsen::effect::ControlValues values{s->threshold, s->softness,      s->bias,
                                                   s->key != 0,  s->key_red,       s->key_green,
                                                   s->key_blue,  s->key_threshold, s->invert != 0};
        const lunsen::EffectSettings settings = lunsen::adapters::ToEngine(values);
        // Made anew for each call, so no renderer object is shared between calls.
        lunsen::adapters::RgbaRenderer renderer;
        reason = renderer.Render(depth, in, out, width, height, settings);
    }
    // A caller may pass no buffer and rely on the return code alone.
    if (why && why_size > 0) std::snprintf(why, why_size, "%s", reason.c_str());
    return reason.empty() ? 1 : 0;
}
