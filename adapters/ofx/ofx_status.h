// The status of a run of host calls: the first failure, or kOfxStatOK.
// Describing the effect sets many properties; one failure decides the
// action's status, and the rest are still tried.
#pragma once
#include "adapters/ofx/api/ofx_core.h"

namespace lunsen::adapters::ofx {

class FirstError {
public:
    void operator()(OfxStatus s) {
        if (status_ == kOfxStatOK) status_ = s;
    }
    OfxStatus status() const { return status_; }

private:
    OfxStatus status_ = kOfxStatOK;
};

}  // namespace lunsen::adapters::ofx
