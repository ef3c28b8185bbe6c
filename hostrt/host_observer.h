// What a host runtime tells an observer, and the few answers it takes from
// one: the hook through which the tests' simulated host (hostsim/) keeps its
// call logs and books and injects faults. A host without an observer (the
// renderer's) does none of that and keeps no record that grows with calls.
//
// The runtime calls every hook but the render ones with the host's lock held,
// so an observer needs a lock of its own only for what it shares with other
// threads outside those calls; hooks must not call back into the host.
#pragma once
#include <initializer_list>
#include <string_view>

#include "sdk/pf_entry.h"

namespace hostrt {

// Callbacks that an observer can make fail.
enum class Callback {
    AddParam,
    CheckoutParam,
    CheckinParam,
    GetPlatformData,
    GetPixelData8,
    GetPixelData16,
    WorldCopy,
    UtilCopy,
    NewWorld,
    DisposeWorld,
    GetPixelFormat,
    UpdateParamUI,
    IsRenderEngine,
    CheckoutLayer,
    CheckoutLayerPixels,
    CheckoutOutput,
    CheckinLayerPixels,
    AnsiSprintf,
};

// What AcquireSuite returns for a suite it refuses (unknown, or told to).
inline constexpr A_long kSuiteRefusedError = 0x52465344;  // 'RFSD'

// One pre-render checkout_layer call as the plug-in made it.
struct LayerCheckout {
    A_long index = 0;
    A_long checkoutId = 0;
    PF_RenderRequest request{};
    A_long whatTime = 0;
    A_long timeStep = 0;
    A_u_long timeScale = 0;
};

// One checkout_param call as the plug-in made it.
struct ParamCheckout {
    PF_ParamIndex index = 0;
    A_long whatTime = 0;
    A_long timeStep = 0;
    A_u_long timeScale = 0;
};

// Things the host did that an observer may count.
enum class HostEvent {
    HandleAllocated,       // a host_new_handle call that succeeded
    WorldCopied,           // a world copy (transform suite or utility callbacks)
    ParamCheckedOut,       // a checkout_param call that succeeded
    ParamCheckedIn,        // a checkin_param call that succeeded
    LayerPixelsOut,        // checkout_layer_pixels
    LayerPixelsIn,         // checkin_layer_pixels
    PreRenderDataDeleted,  // the plug-in's deletion function called after a smart pair
};

class HostObserver {
public:
    virtual ~HostObserver() = default;

    // ---- the calls as the plug-in made them, before any check ----------
    virtual void LayerCheckoutCalled(const LayerCheckout&) = 0;
    virtual void ParamCheckoutCalled(const ParamCheckout&) = 0;
    virtual void ParamUIUpdateCalled(int index, PF_ParamUIFlags flags) = 0;

    // ---- faults ------------------------------------------------------------
    // A callback is about to do its work: true (and its error code in *code,
    // when code is not null) makes it fail instead.
    virtual bool Fails(Callback which, PF_Err* code) = 0;
    virtual bool HandleNewFails() = 0;
    virtual bool HandleLockFails() = 0;

    // ---- suites ------------------------------------------------------------
    // AcquireSuite of `name`/`version`: `table` is what the host would hand
    // out (null when its profile does not serve that suite), `served`
    // whether the profile serves the suite's name at all. The observer may
    // replace the table (null: refused) and answers the error code to return
    // with a non-null table.
    virtual SPErr SuiteAcquired(const char* name, A_long version, bool served, const void*& table) = 0;
    // ReleaseSuite: the code to answer.
    virtual SPErr SuiteReleased(const char* name, A_long version) = 0;

    // ---- books -------------------------------------------------------------
    virtual void Happened(HostEvent) = 0;
    // The pre-render output record of a smart pre-render that just ended.
    virtual void PreRendered(const PF_PreRenderOutput&) = 0;
    // A call the host could not honour because the plug-in misused it, in
    // words: the parts, joined, make one line.
    virtual void Misused(std::initializer_list<std::string_view> parts) = 0;

    // ---- commands (called without the host's lock) ------------------------
    // Just before a command goes into the effect: may hand the plug-in other
    // records in place of the host's in_data and extra record.
    virtual void Sending(PF_Cmd cmd, PF_InData*& in_data, void*& extra) = 0;
    // A render command is about to enter the effect (past the host's own
    // one-at-a-time lock, where it has one) and has left it.
    virtual void RenderEntering() = 0;
    virtual void RenderLeft() = 0;
};

}  // namespace hostrt
