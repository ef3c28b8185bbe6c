// hostsim::Host::Recorder: what the runtime tells the simulated host, kept
// as logs and books, and the faults it answers with.
#include "hostsim/recorder.h"

#include <chrono>

namespace hostsim {
namespace {

// How long gathered render commands wait for the others before going in.
constexpr auto kGatherTimeout = std::chrono::seconds(5);

std::string SuiteKey(const std::string& name, A_long version) { return name + "/" + std::to_string(version); }

// What an accepted unknown suite is served: large enough for any function
// table, every entry null.
const void* AnySuiteTable() {
    static const void* const kEmpty[64] = {};
    return kEmpty;
}

}  // namespace

bool Fault::Fails(PF_Err* error) {
    if (!active) return false;
    if (remaining > 0) {
        --remaining;
        return false;
    }
    if (error) *error = code;
    return true;
}

void Host::Recorder::LayerCheckoutCalled(const LayerCheckout& checkout) {
    if (keepLogs) layerCheckouts.push_back(checkout);
}

void Host::Recorder::ParamCheckoutCalled(const ParamCheckout& checkout) {
    if (keepLogs) paramCheckoutLog.push_back(checkout);
}

void Host::Recorder::ParamUIUpdateCalled(int index, PF_ParamUIFlags flags) {
    if (keepLogs) uiUpdates.emplace_back(index, flags);
}

bool Host::Recorder::Takes(Fault& fault, PF_Err* code) {
    if (!fault.Fails(code)) return false;
    ++faultsTaken;
    return true;
}

bool Host::Recorder::Fails(Callback which, PF_Err* code) {
    return Takes(callbackFaults[static_cast<int>(which)], code);
}

bool Host::Recorder::HandleNewFails() { return Takes(handleNewFault, nullptr); }
bool Host::Recorder::HandleLockFails() { return Takes(handleLockFault, nullptr); }

SPErr Host::Recorder::SuiteAcquired(const char* name, A_long version, bool served, const void*& table) {
    const std::string key = SuiteKey(name, version);
    if (keepLogs) requestLog.push_back(key);
    SuiteFault fault = SuiteFault::None;
    if (auto it = suiteFaults.find({name, version}); it != suiteFaults.end()) fault = it->second;
    if (!table && acceptAnySuite && served) table = AnySuiteTable();
    if (!table) return kSuiteRefusedError;
    if (fault != SuiteFault::None) ++faultsTaken;
    if (fault == SuiteFault::Refuse) {
        table = nullptr;
        return kSuiteRefusedError;
    }
    // A pointer handed out counts as an acquisition even when the call also
    // reports an error.
    if (keepLogs) acquireLog.push_back(key);
    ++suiteCounts[{name, version}].acquired;
    return fault == SuiteFault::ErrorButPointer ? kSuiteRefusedError : kSPNoError;
}

SPErr Host::Recorder::SuiteReleased(const char* name, A_long version) {
    const std::string key = SuiteKey(name, version);
    SuiteCount& count = suiteCounts[{name, version}];
    ++count.released;
    if (keepLogs) releaseLog.push_back(key);
    if (count.released > count.acquired) {
        misuse.push_back("ReleaseSuite: " + key + " released more often than acquired");
        return kSuiteRefusedError;
    }
    return kSPNoError;
}

void Host::Recorder::Happened(hostrt::HostEvent event) {
    using hostrt::HostEvent;
    switch (event) {
    case HostEvent::HandleAllocated: ++handleAllocations; break;
    case HostEvent::WorldCopied: ++worldCopies; break;
    case HostEvent::ParamCheckedOut: ++paramCheckouts; break;
    case HostEvent::ParamCheckedIn: ++paramCheckins; break;
    case HostEvent::LayerPixelsOut: ++checkedOutLayers; break;
    case HostEvent::LayerPixelsIn: --checkedOutLayers; break;
    case HostEvent::PreRenderDataDeleted: ++preRenderDeletions; break;
    }
}

void Host::Recorder::PreRendered(const PF_PreRenderOutput& output) { lastPreRenderOutput = output; }

void Host::Recorder::Misused(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (std::string_view part : parts) text += part;
    misuse.push_back(std::move(text));
}

void Host::Recorder::Sending(PF_Cmd cmd, PF_InData*& in_data, void*& extra) {
    if (relay) relay(cmd, in_data, extra);
}

// Counts the render command inside the effect; while renders are being
// gathered, waits for the others first.
void Host::Recorder::RenderEntering() {
    const int inside = ++rendersInside;
    int max = maxRendersInside.load();
    while (inside > max && !maxRendersInside.compare_exchange_weak(max, inside)) {
    }
    std::unique_lock lock(gatherMutex);
    if (gatherThreads == 0) return;
    const int threads = gatherThreads;
    const auto over = [&] { return gatherThreads == 0 || maxRendersInside.load() >= threads; };
    if (!over()) gathered.wait_for(lock, kGatherTimeout, over);
    // All came, or they are not coming: the gathering ends for everyone
    // waiting, whoever sees it first.
    gatherThreads = 0;
    gathered.notify_all();
}

void Host::Recorder::RenderLeft() { --rendersInside; }

}  // namespace hostsim
