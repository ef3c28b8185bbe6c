// What smart pre-render hands to smart render through the host: the
// parameter values of the frame, in a host handle.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "sdk/pf_in_out.h"
#include "sdk/pf_smart_render.h"
#include "settings/param_table.h"

namespace lunsen {

// The parameters' values in table order, the snapshot's first fields.
struct PreRenderRecord {
    std::array<int32_t, kParamValueCount> values;
};
static_assert(sizeof(PreRenderRecord) == 36 && std::is_standard_layout_v<PreRenderRecord> &&
                  offsetof(PreRenderRecord, values) == 0,
              "the pre-render record is nine int32 values");

// The handle's block: the record at offset 0, then the host's basic suite.
// The host deletes pre-render data through a function that receives only the
// handle, so the handle itself carries the way back to "PF Handle Suite".
struct PreRenderBlock {
    PreRenderRecord record;
    SPBasicSuite* basic;
};
static_assert(offsetof(PreRenderBlock, record) == 0);

inline PreRenderRecord RecordOf(const ParamSnapshot& s) {
    PreRenderRecord r{};
    for (size_t i = 0; i < kParamValueCount; ++i) r.values[i] = s.*kParamValueFields[i];
    return r;
}

inline void CopyRecordInto(const PreRenderRecord& r, ParamSnapshot& s) {
    for (size_t i = 0; i < kParamValueCount; ++i) s.*kParamValueFields[i] = r.values[i];
}

// Registered with the host as the pre-render data's deletion function:
// disposes of the handle through "PF Handle Suite", reached from the basic
// suite the block carries.
void DeletePreRenderData(void* pre_render_data);

}  // namespace lunsen
