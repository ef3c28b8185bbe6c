#include "adapters/gegl/gegl_render.h"

#include <cstdio>
#include <string>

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

// The controls' values from the operation's list, in the description's
// order; false when the list is not of the description's length.
bool ValuesOf(const int* list, size_t count, lunsen::effect::ControlValues& values) {
    if (!list || count != lunsen::effect::kValueCount) return false;
    for (size_t i = 0; i < count; ++i) {
        const lunsen::effect::ControlValue& v = lunsen::effect::kValueList[i];
        const bool checkbox = v.control->kind == lunsen::effect::ControlKind::kCheckbox;
        values.*v.field = checkbox ? list[i] != 0 : list[i];
    }
    return true;
}

}  // namespace

extern "C" int lunsen_gegl_render(int samples, const void* in, void* out, long width, long height, const int* list,
                                  size_t count, char* why, size_t why_size) {
    const PixelDepth depth = DepthOf(samples);
    std::string reason;
    lunsen::effect::ControlValues values{};
    if (!ValuesOf(list, count, values)) {
        reason = lunsen::adapters::RgbaRenderer::PassThrough(depth, in, out, width, height,
                                                             list ? std::to_string(count) + " values, not the " +
                                                                        std::to_string(lunsen::effect::kValueCount) +
                                                                        " of the effect's controls"
                                                                  : "no settings");
    } else {
        lunsen::adapters::RgbaRenderer renderer;
        reason = renderer.Render(depth, in, out, width, height, lunsen::adapters::ToEngine(values));
    }
    if (why && why_size > 0) std::snprintf(why, why_size, "%s", reason.c_str());
    return reason.empty() ? 1 : 0;
}
