// Small helpers for tests that call the simulated host the way a plug-in does.
#pragma once
#include "hostsim/hostsim.h"

namespace hostsim_test {

// Acquires a suite through the in-data's basic suite; null when refused.
template <class Suite>
const Suite* Acquire(const PF_InData& in_data, const char* name, A_long version, SPErr* err = nullptr) {
    const void* suite = nullptr;
    const SPErr result = in_data.pica_basicP->AcquireSuite(name, version, &suite);
    if (err) *err = result;
    return static_cast<const Suite*>(suite);
}

inline void Release(const PF_InData& in_data, const char* name, A_long version) {
    in_data.pica_basicP->ReleaseSuite(name, version);
}

// An entry point that does nothing, for hosts whose callbacks are tested
// directly.
inline PF_Err NoopEntry(PF_Cmd, PF_InData*, PF_OutData*, PF_ParamDef**, PF_LayerDef*, void*) { return PF_Err_NONE; }

}  // namespace hostsim_test
