// PF_Cmd_DO_DIALOG: the modal Options dialog.
#pragma once
#include "sdk/pf_in_out.h"

namespace lunsen {
void DoOptionsDialog(PF_InData* in_data, PF_ParamDef* params[]);
}
