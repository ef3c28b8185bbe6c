// A host error code thrown inside the library (a missing suite, 516) and
// turned back into a return code at the entry point.
#pragma once
#include "sdk/pf_basic_types.h"

namespace lunsen {

struct HostError {
    PF_Err code;
};

[[noreturn]] inline void ThrowHostError(PF_Err code) { throw HostError{code}; }

}  // namespace lunsen
