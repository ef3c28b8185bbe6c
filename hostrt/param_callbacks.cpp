// The interact callbacks (add_param, checkout_param, checkin_param), the
// "PF Param Utils Suite" tables and the "PF AE App Suite" table.
#include "hostrt/host_call.h"

namespace hostrt {
namespace {

// Appends a copy of the definition to the host's table, so a parameter's index is its position in
// the order of adding. The checks come before the append, so a refused call leaves the table as it
// was.
PF_Err AddParam(PF_ProgPtr effect_ref, PF_ParamIndex index, PF_ParamDefPtr def) {
    return HostCall(Callback::AddParam, [&](Host::Impl& impl) -> PF_Err {
        if (!impl.OwnRef(effect_ref, "add_param")) return PF_Err_BAD_CALLBACK_PARAM;
        // Parameters are added only while the host sets the effect up (or
        // when a test runs the setup handler directly, outside any call).
        const PF_Cmd cmd = CurrentCommand();
        if (cmd != -1 && cmd != PF_Cmd_PARAMS_SETUP) {
            impl.Misuse("add_param: outside PF_Cmd_PARAMS_SETUP");
            return PF_Err_BAD_CALLBACK_PARAM;
        }
        if (!def) return PF_Err_BAD_CALLBACK_PARAM;
        // With three parameters already added, -1 and 3 are accepted while 2 and 4 are refused, so
        // the plug-in's numbering cannot drift from the positions that checkout_param looks up.
        if (index != -1 && index != static_cast<PF_ParamIndex>(impl.params.size())) {
            impl.Misuse("add_param: index is neither -1 nor the next position");
            return PF_Err_INVALID_INDEX;
        }
        impl.params.push_back(*def);
        return PF_Err_NONE;
    });
}

// Copies the stored definition into the caller's record. The three time arguments reach only the
// observer, so the same value comes back whatever time is asked for.
PF_Err CheckoutParam(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long what_time, A_long time_step,
                     A_u_long time_scale, PF_ParamDef* param) {
    auto report = [&](Host::Impl& impl) {
        if (impl.observer) impl.observer->ParamCheckoutCalled(ParamCheckout{index, what_time, time_step, time_scale});
    };
    return HostCall(Callback::CheckoutParam, report, [&](Host::Impl& impl) -> PF_Err {
        if (!impl.OwnRef(effect_ref, "checkout_param")) return PF_Err_BAD_CALLBACK_PARAM;
        if (!param) return PF_Err_BAD_CALLBACK_PARAM;
        // With three parameters, 0 to 2 pass and 3 is refused; an empty table refuses every index.
        if (index < 0 || index >= static_cast<PF_ParamIndex>(impl.params.size())) return PF_Err_INVALID_INDEX;
        *param = impl.params[static_cast<size_t>(index)];
        // One count serves the whole host, whatever the index, and rises only on success, so a
        // failed checkout leaves nothing to check in.
        ++impl.openParamCheckouts;
        impl.Count(HostEvent::ParamCheckedOut);
        return PF_Err_NONE;
    });
}

PF_Err CheckinParam(PF_ProgPtr effect_ref, PF_ParamDef* param) {
    return HostCall(Callback::CheckinParam, [&](Host::Impl& impl) -> PF_Err {
        if (!impl.OwnRef(effect_ref, "checkin_param") || !param) return PF_Err_BAD_CALLBACK_PARAM;
        // Only the number of open checkouts is tested, not which record comes back: after a single
        // checkout, a second checkin is refused here before the decrement could pass zero.
        if (impl.openParamCheckouts == 0) {
            impl.Misuse("checkin_param: more checkins than checkouts");
            return PF_Err_BAD_CALLBACK_PARAM;
        }
        --impl.openParamCheckouts;
        impl.Count(HostEvent::ParamCheckedIn);
        return PF_Err_NONE;
    });
}

PF_Err Abort(PF_ProgPtr) { return PF_Err_NONE; }
PF_Err Progress(PF_ProgPtr, A_long, A_long) { return PF_Err_NONE; }

// Takes the new user-interface flags into the host's own definition, as a
// host redraws the control with them.
PF_Err UpdateParamUI(PF_ProgPtr effect_ref, PF_ParamIndex index, const PF_ParamDef* def) {
    auto report = [&](Host::Impl& impl) {
        // The null check in the body does not cover this read of def, so it needs its own; a call
        // with a null def goes unreported.
        if (def && impl.observer) impl.observer->ParamUIUpdateCalled(index, def->ui_flags);
    };
    return HostCall(Callback::UpdateParamUI, report, [&](Host::Impl& impl) -> PF_Err {
        if (!impl.OwnRef(effect_ref, "PF_UpdateParamUI") || !def) return PF_Err_BAD_CALLBACK_PARAM;
        if (index < 0 || index >= static_cast<PF_ParamIndex>(impl.params.size())) return PF_Err_INVALID_INDEX;
        impl.params[static_cast<size_t>(index)].ui_flags = def->ui_flags;
        return PF_Err_NONE;
    });
}

PF_Err IsRenderEngine(PF_Boolean* render_engine) {
    return HostCall(Callback::IsRenderEngine, [&](Host::Impl& impl) -> PF_Err {
        if (!render_engine) return PF_Err_BAD_CALLBACK_PARAM;
        *render_engine = impl.renderEngine ? 1 : 0;
        return PF_Err_NONE;
    });
}

}  // namespace

void FillInteractCallbacks(PF_InteractCallbacks& inter) {
    inter.checkout_param = CheckoutParam;
    inter.checkin_param = CheckinParam;
    inter.add_param = AddParam;
    inter.abort = Abort;
    inter.progress = Progress;
    FillEmptySlots(&inter, sizeof inter, SlotOwner::InteractCallbacks);
}

// Members are set by position, so UpdateParamUI must stay first; the empty braces leave the
// remaining slots zero for WithTraps.
const PF_ParamUtilsSuite3 kParamUtilsSuite =
    WithTraps(PF_ParamUtilsSuite3{UpdateParamUI, {}}, SlotOwner::ParamUtilsSuite);
const PFAppSuite4 kAppSuite4 = WithTraps(PFAppSuite4{{}, IsRenderEngine, {}}, SlotOwner::AppSuite);

}  // namespace hostrt
