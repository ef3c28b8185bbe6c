/*
 * Turns the table kParams into host parameters when the effect is described, and reads their
 * values back into ControlValues for a frame. Both directions walk the same table, so a value is
 * fetched by the very name it was defined under. While describing, a failed property call is
 * remembered in a FirstError and the rest still run, but a failed definition ends the walk;
 * reading stops at the first failure.
 */
#include "adapters/ofx/ofx_params.h"

#include <cmath>

#include "adapters/ofx/ofx_status.h"

namespace lunsen::adapters::ofx {

namespace {

void DescribeRange(const OfxPropertySuiteV1& props, OfxPropertySetHandle p, const effect::Control& c,
                   FirstError& check) {
    switch (c.kind) {
    case effect::ControlKind::kSlider:
        check(props.propSetInt(p, kOfxParamPropDefault, 0, c.factory[0]));
        check(props.propSetInt(p, kOfxParamPropMin, 0, c.valid.min));
        check(props.propSetInt(p, kOfxParamPropMax, 0, c.valid.max));
        check(props.propSetInt(p, kOfxParamPropDisplayMin, 0, c.slider.min));
        check(props.propSetInt(p, kOfxParamPropDisplayMax, 0, c.slider.max));
        break;
    case effect::ControlKind::kCheckbox: check(props.propSetInt(p, kOfxParamPropDefault, 0, c.factory[0])); break;
    // The property index picks the component: each has its own default, while all three share the
    // limits. With channels of 0..255, a factory value of 51 is handed over as 0.2.
    case effect::ControlKind::kColor:
        for (int i = 0; i < 3; ++i) {
            check(props.propSetDouble(p, kOfxParamPropDefault, i, ChannelToUnit(c.factory[i])));
            check(props.propSetDouble(p, kOfxParamPropMin, i, ChannelToUnit(c.valid.min)));
            check(props.propSetDouble(p, kOfxParamPropMax, i, ChannelToUnit(c.valid.max)));
            check(props.propSetDouble(p, kOfxParamPropDisplayMin, i, ChannelToUnit(c.valid.min)));
            check(props.propSetDouble(p, kOfxParamPropDisplayMax, i, ChannelToUnit(c.valid.max)));
        }
        break;
    case effect::ControlKind::kGroupStart:
    case effect::ControlKind::kGroupEnd: break;
    }
}

}  // namespace

// The negated test also catches NaN, for which every comparison is false. Both ends are settled
// before lround, so it only sees products between 0 and the maximum: with 255, 0.5 gives 127.5 and
// rounds to 128.
int32_t UnitToChannel(double unit) {
    if (!(unit > 0.0)) return kKeyChannel.min;
    if (unit >= 1.0) return kKeyChannel.max;
    return static_cast<int32_t>(std::lround(unit * kKeyChannel.max));
}

OfxStatus DefineParams(const OfxParameterSuiteV1& params, const OfxPropertySuiteV1& props, OfxParamSetHandle set) {
    FirstError check;
    for (const ParamSpec& spec : kParams) {
        OfxPropertySetHandle p = nullptr;
        const OfxStatus defined = params.paramDefine(set, spec.type, spec.name, &p);
        if (defined != kOfxStatOK || !p) return defined != kOfxStatOK ? defined : kOfxStatFailed;
        check(props.propSetString(p, kOfxParamPropScriptName, 0, spec.name));
        // kParams lists the group ahead of its children, so the parent named here is already
        // defined.
        if (spec.parent) check(props.propSetString(p, kOfxParamPropParent, 0, spec.parent));
        if (!spec.control) {
            check(props.propSetString(p, kOfxPropLabel, 0, kKeyGroupLabel));
            check(props.propSetInt(p, kOfxParamPropGroupOpen, 0, 0));
            continue;
        }
        check(props.propSetString(p, kOfxPropLabel, 0, spec.control->label));
        check(props.propSetString(p, kOfxParamPropHint, 0, spec.control->description));
        DescribeRange(props, p, *spec.control, check);
    }
    return check.status();
}

// Values are stored as the walk goes, and the status is tested after the store, so `values` is
// complete only when kOfxStatOK comes back.
OfxStatus ReadParams(const OfxParameterSuiteV1& params, OfxParamSetHandle set, OfxTime time,
                     effect::ControlValues& values) {
    for (const ParamSpec& spec : kParams) {
        if (!spec.control) continue;
        OfxParamHandle param = nullptr;
        OfxStatus s = params.paramGetHandle(set, spec.name, &param, nullptr);
        if (s != kOfxStatOK || !param) return s != kOfxStatOK ? s : kOfxStatErrBadHandle;
        const effect::Control& c = *spec.control;
        if (c.kind == effect::ControlKind::kColor) {
            double rgb[3] = {0, 0, 0};
            // The call is variadic, so the compiler cannot check the pointers: an RGB parameter
            // needs three doubles, an integer or boolean one int.
            s = params.paramGetValueAtTime(param, time, &rgb[0], &rgb[1], &rgb[2]);
            for (size_t i = 0; i < 3; ++i) values.*c.values[i] = UnitToChannel(rgb[i]);
        } else {
            int v = 0;
            s = params.paramGetValueAtTime(param, time, &v);
            values.*c.values[0] = c.kind == effect::ControlKind::kCheckbox ? v != 0 : v;
        }
        if (s != kOfxStatOK) return s;
    }
    return kOfxStatOK;
}

}  // namespace lunsen::adapters::ofx
