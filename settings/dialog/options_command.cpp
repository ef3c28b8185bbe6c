// STUB: replaced by the Options dialog.
#include "settings/dialog/options_command.h"
#include "host/suite_cache.h"
namespace lunsen {
void DoOptionsDialog(PF_InData* in_data, PF_ParamDef**) { SuiteCache s(in_data); }
}
