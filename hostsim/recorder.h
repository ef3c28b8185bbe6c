// The observer behind hostsim::Host: the call logs, the books and the faults
// the tests ask for. The runtime calls its hooks with the host's lock held
// (all but Sending and the render ones), and the Host's accessors read it
// under that same lock.
#pragma once
#include <array>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "hostrt/host_observer.h"
#include "hostsim/hostsim.h"

namespace hostsim {

inline constexpr int kCallbackKinds = static_cast<int>(Callback::AnsiSprintf) + 1;

struct Fault {
    bool active = false;
    PF_Err code = PF_Err_NONE;
    int remaining = 0;  // calls still allowed to succeed

    // Counts one call; true (and the code, when asked) when it is to fail.
    bool Fails(PF_Err* error);
};

enum class SuiteFault { None, Refuse, ErrorButPointer };

struct Host::Recorder final : hostrt::HostObserver {
    // The call logs (suites, checkouts, UI updates) grow with every call;
    // the counts beside them do not.
    bool keepLogs = true;

    // suites
    std::map<std::pair<std::string, A_long>, SuiteCount> suiteCounts;
    std::vector<std::string> acquireLog, releaseLog, requestLog;
    std::map<std::pair<std::string, A_long>, SuiteFault> suiteFaults;
    bool acceptAnySuite = false;
    Host::RecordRelay relay;

    // handles and worlds
    int handleAllocations = 0;
    Fault handleNewFault, handleLockFault;
    int worldCopies = 0;

    // parameters
    int paramCheckouts = 0, paramCheckins = 0;
    std::vector<ParamCheckout> paramCheckoutLog;
    std::vector<std::pair<int, PF_ParamUIFlags>> uiUpdates;

    // smart render
    int preRenderDeletions = 0;
    int checkedOutLayers = 0;
    std::vector<LayerCheckout> layerCheckouts;
    PF_PreRenderOutput lastPreRenderOutput{};

    // misuse
    std::vector<std::string> misuse;

    // threads: the render commands inside the effect, and the gathering of
    // the next ones (gatherRenders).
    std::atomic<int> rendersInside{0};
    std::atomic<int> maxRendersInside{0};
    std::mutex gatherMutex;
    std::condition_variable gathered;
    int gatherThreads = 0;

    std::array<Fault, kCallbackKinds> callbackFaults{};
    // Injected faults that took effect; clearFaults() leaves the count.
    int faultsTaken = 0;
    // Counts one call against `fault`; true (and the code) when it fails.
    bool Takes(Fault& fault, PF_Err* code);

    void LayerCheckoutCalled(const LayerCheckout& checkout) override;
    void ParamCheckoutCalled(const ParamCheckout& checkout) override;
    void ParamUIUpdateCalled(int index, PF_ParamUIFlags flags) override;
    bool Fails(Callback which, PF_Err* code) override;
    bool HandleNewFails() override;
    bool HandleLockFails() override;
    SPErr SuiteAcquired(const char* name, A_long version, bool served, const void*& table) override;
    SPErr SuiteReleased(const char* name, A_long version) override;
    void Happened(hostrt::HostEvent event) override;
    void PreRendered(const PF_PreRenderOutput& output) override;
    void Misused(std::initializer_list<std::string_view> parts) override;
    void Sending(PF_Cmd cmd, PF_InData*& in_data, void*& extra) override;
    void RenderEntering() override;
    void RenderLeft() override;
};

}  // namespace hostsim
