// STUB: replaced by the About/sequence implementation.
#include "host/about.h"
#include "host/suite_cache.h"
namespace lunsen {
PF_Err About(PF_InData* in_data, PF_OutData*) { SuiteCache suites(in_data); return PF_Err_NONE; }
}
