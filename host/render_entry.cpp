// STUB: replaced by the render entry points.
#include "host/render_entry.h"
#include "host/suite_cache.h"
namespace lunsen {
PF_Err ClassicRender(PF_InData* in_data, PF_ParamDef**, PF_LayerDef*) { SuiteCache s(in_data); return PF_Err_NONE; }
PF_Err SmartPreRender(PF_InData* in_data, void*) { SuiteCache s(in_data); return PF_Err_NONE; }
PF_Err SmartRender(PF_InData* in_data, PF_OutData*, void*) { SuiteCache s(in_data); return PF_Err_NONE; }
}  // namespace lunsen
