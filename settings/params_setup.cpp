// STUB: replaced by the parameter setup.
#include "settings/params_setup.h"
#include "host/suite_cache.h"
namespace lunsen {
PF_Err ParamsSetup(PF_InData* in_data, PF_OutData*) { SuiteCache s(in_data); return PF_Err_NONE; }
PF_Err UpdateColorKeyUI(PF_InData* in_data, PF_ParamDef**) { SuiteCache s(in_data); return PF_Err_NONE; }
}  // namespace lunsen
