#include "settings/param_index.h"

#include <atomic>

namespace lunsen {
namespace {

// The one process-wide table: null until published, then one of the two
// constant layouts for good. Publishing a pointer to a complete constant is
// a single atomic store, so no reader can see a half-written table.
std::atomic<const ParamIndexTable*> published{nullptr};

const ParamIndexTable& Publish(const ParamIndexTable& layout) {
    const ParamIndexTable* expected = nullptr;
    // Two first users compute the same layout; whichever publishes first wins.
    if (published.compare_exchange_strong(expected, &layout, std::memory_order_acq_rel)) return layout;
    return *expected;
}

}  // namespace

const ParamIndexTable& LayoutOfArray(PF_ParamDef* params[]) {
    return params[kGroupProbePosition]->param_type != PF_Param_CHECKBOX ? kGroupedLayout : kUngroupedLayout;
}

const ParamIndexTable* LayoutByCheckout(PF_InData* in_data) {
    PF_ParamDef def{};
    if (!in_data->inter.checkout_param) return nullptr;
    if (in_data->inter.checkout_param(in_data->effect_ref, kGroupProbePosition, in_data->current_time,
                                      in_data->time_step, in_data->time_scale, &def) != PF_Err_NONE)
        return nullptr;
    const ParamIndexTable* layout = def.param_type != PF_Param_CHECKBOX ? &kGroupedLayout : &kUngroupedLayout;
    if (in_data->inter.checkin_param) in_data->inter.checkin_param(in_data->effect_ref, &def);
    return layout;
}

const ParamIndexTable* ParamIndex() { return published.load(std::memory_order_acquire); }

const ParamIndexTable& ComputeParamIndex(PF_ParamDef* params[]) {
    if (const ParamIndexTable* ready = ParamIndex()) return *ready;
    return Publish(LayoutOfArray(params));
}

const ParamIndexTable* ComputeParamIndex(PF_InData* in_data) {
    if (const ParamIndexTable* ready = ParamIndex()) return ready;
    const ParamIndexTable* layout = LayoutByCheckout(in_data);
    // A failed checkout says nothing about the layout; publishing a guess
    // would misplace every parameter for the rest of the process.
    if (!layout) return nullptr;
    return &Publish(*layout);
}

}  // namespace lunsen
