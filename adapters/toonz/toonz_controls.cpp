/*
 * One table, kControls, drives both directions: ControlPages turns its named entries into the
 * descriptions given to the host, and ReadControls asks for the same names back and stores the
 * answers through each entry's member pointers. Entries without a parameter name are passed over
 * both ways. The descriptions are static and shared by all callers, while the values read are
 * returned fresh on each call.
 */
#include "adapters/toonz/toonz_controls.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace lunsen::adapters::toonz {
namespace {

using effect::Control;
using effect::ControlKind;
using effect::kControls;

// Evaluated at compile time to size the params array. It applies the same name test as the loop in
// Pages, so that loop fills the array exactly.
constexpr size_t CountParams() {
    size_t n = 0;
    for (const Control& c : kControls) n += c.paramName != nullptr;
    return n;
}
constexpr size_t kParamCount = CountParams();

// The key's group, from its start row to its end row; the rest before it.
constexpr const char* kEffectGroupLabel = "Smoothing";
constexpr const char* kKeyGroupLabel = "Colour key";
constexpr const char* kPageLabel = "lunsen";

toonz_param_desc_t Describe(const Control& c) {
    // Value-initialised, so the reserved fields and the unused traits bytes reach the host as
    // zeros.
    toonz_param_desc_t d{};
    d.base = toonz_param_base_t{kVersion10, kDescParam, c.label};
    d.key = c.paramName;
    d.note = c.description;
    switch (c.kind) {
    case ControlKind::kSlider:
        d.traits_tag = kParamDouble;
        d.traits.d = toonz_param_traits_double_t{static_cast<double>(c.factory[0]), static_cast<double>(c.valid.min),
                                                 static_cast<double>(c.valid.max), 0.0};
        break;
    case ControlKind::kCheckbox:
        d.traits_tag = kParamBool;
        d.traits.b = toonz_param_traits_bool_t{c.factory[0], 0};
        break;
    case ControlKind::kColor:
        d.traits_tag = kParamPixel;
        d.traits.c = toonz_param_traits_color_t{{c.factory[0], c.factory[1], c.factory[2], 255}, 0.0};
        break;
    case ControlKind::kGroupStart:
    case ControlKind::kGroupEnd: break;
    }
    return d;
}

// Holds pointers into itself: the page points at groups, and groups at params. A copy would still
// point into the source object, so it has to stay where it was built.
struct Pages {
    std::array<toonz_param_desc_t, kParamCount> params{};
    std::array<toonz_param_group_t, 2> groups{};
    toonz_param_page_t page{};

    Pages() {
        int inGroup[2] = {0, 0};
        int group = 0;
        size_t n = 0;
        for (const Control& c : kControls) {
            // The switch is one-way, since the end marker has no effect here. Named controls
            // therefore form two contiguous runs in table order: with five before the marker, the
            // second group starts at params + 5.
            if (c.kind == ControlKind::kGroupStart) group = 1;
            if (!c.paramName) continue;
            params[n++] = Describe(c);
            ++inGroup[group];
        }
        groups[0] = toonz_param_group_t{{kVersion10, kDescGroup, kEffectGroupLabel}, inGroup[0], params.data()};
        groups[1] =
            toonz_param_group_t{{kVersion10, kDescGroup, kKeyGroupLabel}, inGroup[1], params.data() + inGroup[0]};
        page = toonz_param_page_t{{kVersion10, kDescPage, kPageLabel}, 2, groups.data()};
    }
};

int32_t Clamp(const Control& c, double v) {
    // Converting NaN or infinity to an integer is undefined, so such values fall back to the
    // default. The clamp below likewise comes before the cast, and halves round away from zero:
    // 2.5 becomes 3.
    if (!std::isfinite(v)) return c.factory[0];
    const double r = std::round(v);
    return static_cast<int32_t>(std::clamp(r, static_cast<double>(c.valid.min), static_cast<double>(c.valid.max)));
}

}  // namespace

toonz_param_page_t* ControlPages() {
    static Pages pages;
    return &pages.page;
}

effect::ControlValues ReadControls(const ParamReader& reader, double frame) {
    effect::ControlValues v = effect::kFactoryValues;
    for (const Control& c : kControls) {
        if (!c.paramName) continue;
        switch (c.kind) {
        case ControlKind::kSlider: {
            double d = 0;
            // The local's type must match what the host writes for this kind, as Read sees only a
            // void pointer and a size.
            if (reader.Read(c.paramName, frame, &d, sizeof d)) v.*c.values[0] = Clamp(c, d);
            break;
        }
        case ControlKind::kCheckbox: {
            int b = 0;
            if (reader.Read(c.paramName, frame, &b, sizeof b)) v.*c.values[0] = b != 0;
            break;
        }
        case ControlKind::kColor: {
            toonz_param_color_t col{};
            if (reader.Read(c.paramName, frame, &col, sizeof col)) {
                const int channels[3] = {col.c0, col.c1, col.c2};
                // Every channel is held to the control's one range; the alpha in col.m is not
                // used.
                for (size_t i = 0; i < 3; ++i) v.*c.values[i] = std::clamp(channels[i], c.valid.min, c.valid.max);
            }
            break;
        }
        case ControlKind::kGroupStart:
        case ControlKind::kGroupEnd: break;
        }
    }
    return v;
}

}  // namespace lunsen::adapters::toonz
