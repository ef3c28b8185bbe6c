// The preamble of every callback of the host, written once. One rule for all
// of them:
//  - the call is marked as a host call on this thread (CallbackGuard);
//  - with no calling host it is refused: `no_host`;
//  - the body runs under the host's lock; the observer, where the callback
//    reports one, is told of the call as the plug-in made it, before any
//    check;
//  - then the fault the observer asks for, before the call touches the host;
//  - an exception inside the host is an allocation that failed: out of
//    memory for a callback that answers PF_Err, its failure value otherwise.
#pragma once
#include <mutex>
#include <type_traits>

#include "hostrt/host_impl.h"

namespace hostrt {

// Callbacks that answer something other than PF_Err (handles, sizes, SPErr).
template <class Result, class Body>
Result GuardedCall(Result no_host, Result on_exception, Body&& body) {
    CallbackGuard guard;
    Host::Impl* impl = CurrentImpl();
    if (!impl) return no_host;
    try {
        std::lock_guard lock(impl->mutex);
        return body(*impl);
    } catch (...) {
        return on_exception;
    }
}

// Callbacks that answer nothing.
template <class Body>
void GuardedCall(Body&& body) {
    CallbackGuard guard;
    Host::Impl* impl = CurrentImpl();
    if (!impl) return;
    try {
        std::lock_guard lock(impl->mutex);
        body(*impl);
    } catch (...) {
    }
}

// PF_Err callbacks with a fault of their own. `report` (which may do nothing)
// runs before the fault is asked for, `body` after.
template <class Report, class Body>
PF_Err HostCall(Callback which, Report&& report, Body&& body) {
    return GuardedCall<PF_Err>(PF_Err_BAD_CALLBACK_PARAM, PF_Err_OUT_OF_MEMORY, [&](Host::Impl& impl) -> PF_Err {
        report(impl);
        PF_Err err = PF_Err_NONE;
        if (impl.Fails(which, &err)) return err;
        return body(impl);
    });
}

template <class Body>
PF_Err HostCall(Callback which, Body&& body) {
    return HostCall(
        which, [](Host::Impl&) {}, std::forward<Body>(body));
}

}  // namespace hostrt
