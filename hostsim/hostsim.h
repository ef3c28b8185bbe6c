// The simulated host of the tests: the host runtime (hostrt/) with call logs,
// books and fault injection on top. A hostsim::Host is a hostrt::Host that
// also counts every suite acquire and release and every handle and world,
// logs the calls the plug-in makes and the ones it misused, and can be told
// to fail any of them. It hears of each through the runtime's HostObserver
// hook; the renderer links the runtime alone, so none of this grows with a
// long render.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "hostrt/hostrt.h"

namespace hostsim {

using hostrt::AfterEffects;
using hostrt::AreaRender;
using hostrt::Callback;
using hostrt::HostProfile;
using hostrt::InHostCallback;
using hostrt::kSuiteRefusedError;
using hostrt::LayerCheckout;
using hostrt::ParamCheckout;
using hostrt::PluginLibrary;
using hostrt::PremierePro;
using hostrt::World;

struct SuiteCount {
    int acquired = 0;
    int released = 0;
};

class Host : public hostrt::Host {
public:
    explicit Host(PF_EntryPointFunc entry, HostProfile profile = AfterEffects());
    ~Host() override;

    // Every PF_UpdateParamUI call: (index, ui_flags sent).
    std::vector<std::pair<int, PF_ParamUIFlags>>& uiUpdates();

    // ---- threads ------------------------------------------------------------
    // The most render commands that were inside the effect at once.
    int maxConcurrentRenders() const;
    // The next render commands wait, before entering the effect, until
    // `threads` of them are inside it at once (or a few seconds pass), so a
    // test sees whether the host lets them in together.
    void gatherRenders(int threads);

    // ---- accounting -------------------------------------------------------
    SuiteCount suiteCount(const std::string& name, A_long version) const;
    int totalAcquires() const;
    bool allSuitesReleased() const;               // every suite acquired as often as released
    std::vector<std::string> acquireLog() const;  // "name/version" in acquire order
    std::vector<std::string> releaseLog() const;  // "name/version" in release order
    int liveHandles() const;                      // allocated and not disposed
    int lockedHandles() const;                    // lock count not yet matched by unlock
    int liveWorlds() const;                       // made by the world suite and not disposed
    int handleAllocations() const;                // successful host_new_handle calls
    int preRenderDeletions() const;               // deletion functions called after smartRender
    int checkedOutLayers() const;                 // layer pixels checked out and not checked in
    // Handle contents, for tests of the sequence data.
    std::vector<uint8_t> handleBytes(PF_Handle h) const;
    PF_Handle newHandleWithBytes(const std::vector<uint8_t>& bytes);  // counted as live
    bool isLiveHandle(PF_Handle h) const;
    // Every AcquireSuite call, refused ones included: "name/version".
    std::vector<std::string> requestLog() const;
    // Calls the host could not honour because the plug-in misused them:
    // unknown or disposed handles, unlock without lock, release of a suite
    // never acquired, unknown worlds, a foreign effect_ref, checkin without
    // checkout, add_param outside PARAMS_SETUP. Each is logged in words.
    int badCalls() const;
    std::vector<std::string> misuseLog() const;
    int worldCopies() const;     // world copies done (transform suite or utility callbacks)
    int paramCheckouts() const;  // checkout_param calls that succeeded
    int paramCheckins() const;
    std::vector<ParamCheckout> paramCheckoutLog() const;
    std::vector<LayerCheckout> layerCheckouts() const;  // pre-render checkout_layer calls
    // The pre-render output record of the last smartRender / smartPreRender.
    PF_PreRenderOutput lastPreRenderOutput() const;
    // Serve every suite name and version (with a zero-filled table) instead of
    // refusing the ones this host does not implement; for suite-cache tests.
    void acceptAnySuite(bool on);
    // Hands the plug-in other records in place of this host's in_data and
    // extra record on every call, for tests that lay them out byte by byte.
    using RecordRelay = std::function<void(PF_Cmd cmd, PF_InData*& in_data, void*& extra)>;
    void relayRecords(RecordRelay relay);
    // Off: the call logs (acquire/release/request, parameter and layer
    // checkouts, UI updates) stay empty, so a long run keeps flat memory; the
    // counts and books (live handles, suite balance, misuse) are still kept.
    void keepCallLogs(bool on);

    // ---- fault injection --------------------------------------------------
    void setBasicSuiteNull(bool null);
    // The suite is refused: error code and null pointer.
    void refuseSuite(const std::string& name, A_long version);
    // The suite comes back with a pointer but AcquireSuite still returns an error.
    void errorButPointer(const std::string& name, A_long version);
    // Handle allocation / lock fails from the (n+1)-th call on (n = 0: at once).
    void failHandleNew(int after = 0);
    void failHandleLock(int after = 0);
    // A callback fails with `code` from its (n+1)-th call on.
    void failCallback(Callback which, PF_Err code, int after = 0);
    void clearFaults();
    // How often an injected fault above took effect: a suite refused or
    // handed out with an error, a handle allocation or lock failed, a
    // callback failed. clearFaults() does not reset it.
    int faultsTaken() const;

    // The host that the calling thread is serving (inside call()); outside
    // any call, the most recently created live host of this thread; or null
    // (also when that host is a plain hostrt::Host).
    static Host* current();

    // The observer that keeps this host's logs, books and faults
    // (hostsim/recorder.h).
    struct Recorder;

private:
    std::unique_ptr<Recorder> recorder_;
};

}  // namespace hostsim
