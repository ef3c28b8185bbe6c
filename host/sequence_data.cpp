// STUB: replaced by the sequence-data implementation.
#include "host/sequence_data.h"
#include "host/suite_cache.h"
namespace lunsen {
PF_Err SequenceSetup(PF_InData* in_data, PF_OutData*) { SuiteCache s(in_data); return PF_Err_NONE; }
PF_Err SequenceResetup(PF_InData* in_data, PF_OutData*) { SuiteCache s(in_data); return PF_Err_NONE; }
PF_Err SequenceFlatten(PF_InData* in_data, PF_OutData*) { SuiteCache s(in_data); return PF_Err_NONE; }
PF_Err SequenceSetdown(PF_InData* in_data) {
    if (!in_data->sequence_data) return PF_Err_NONE;
    SuiteCache s(in_data);
    return PF_Err_NONE;
}
bool HostIsRenderEngine(PF_InData*) { return false; }
}  // namespace lunsen
