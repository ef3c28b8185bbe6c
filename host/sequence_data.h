// The per-instance sequence data: a 4-byte handle holding one int32 flag.
#pragma once
#include <cstdint>

#include "sdk/pf_in_out.h"

namespace lunsen {

using SequenceFlag = int32_t;
static_assert(sizeof(SequenceFlag) == 4, "saved projects hold exactly 4 bytes");

PF_Err SequenceSetup(PF_InData* in_data, PF_OutData* out_data);
PF_Err SequenceResetup(PF_InData* in_data, PF_OutData* out_data);
PF_Err SequenceFlatten(PF_InData* in_data, PF_OutData* out_data);
PF_Err SequenceSetdown(PF_InData* in_data);
// A flat copy of the instance's data for the host to keep, the instance's
// own handle left as it was.
PF_Err GetFlattenedSequenceData(PF_InData* in_data, PF_OutData* out_data);

// True only in After Effects' render engine (render-only mode).
bool HostIsRenderEngine(PF_InData* in_data);

}  // namespace lunsen
