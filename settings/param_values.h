// Reading the effect's current parameter values.
#pragma once
#include "sdk/pf_in_out.h"
#include "settings/param_snapshot.h"

namespace lunsen {

// Fills the parameters' fields from the host's parameter array.
void ReadParamValues(ParamSnapshot& values, PF_ParamDef* params[]);
// Fills the parameters' fields by checking each parameter out at the current time.
void CheckoutParamValues(ParamSnapshot& values, PF_InData* in_data);

}  // namespace lunsen
