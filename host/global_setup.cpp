/*
 * Reports version and flags at global setup, once building the SuiteCache has shown that a basic
 * suite exists.
 */
#include "host/global_setup.h"

#include "hostbase/suite_cache.h"

namespace lunsen {

PF_Err GlobalSetup(PF_InData* in_data, PF_OutData* out_data) {
    SuiteCache suites(in_data);
    out_data->my_version = kPluginVersion;
    out_data->out_flags = kGlobalOutFlags;
    out_data->out_flags2 = kGlobalOutFlags2;
    return PF_Err_NONE;
}

PF_Err QueryDynamicFlags() { return PF_Err_NONE; }

}  // namespace lunsen
