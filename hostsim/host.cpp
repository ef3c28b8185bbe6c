// hostsim::Host: the runtime's host with a Recorder as its observer, and the
// accessors and fault switches of the tests. The books the runtime keeps
// anyway (live handles and worlds) are read from its own state.
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#include "hostrt/host_impl.h"
#include "hostsim/recorder.h"

namespace hostsim {

Host::Host(PF_EntryPointFunc entry, HostProfile profile)
    : hostrt::Host(entry, std::move(profile)), recorder_(std::make_unique<Recorder>()) {
    // Done in the body because recorder_ has to exist before its address can be handed to the
    // base, which is built first.
    setObserver(recorder_.get());
}

// The runtime's own destructor reports nothing, so the recorder may go first.
Host::~Host() { setObserver(nullptr); }

// Gives null when there is no current host and also when the current one is a plain hostrt::Host
// without a recorder.
Host* Host::current() { return dynamic_cast<Host*>(hostrt::Host::current()); }

// Hands out the recorder's own vector, so a caller can clear it between steps. No lock is taken,
// unlike in the log accessors, so it must not be used while another thread may be adding to it.
std::vector<std::pair<int, PF_ParamUIFlags>>& Host::uiUpdates() { return recorder_->uiUpdates; }

int Host::maxConcurrentRenders() const { return recorder_->maxRendersInside.load(); }

// Takes the recorder's gatherMutex and not the host's mutex, which guards most of the other
// records.
void Host::gatherRenders(int threads) {
    std::lock_guard lock(recorder_->gatherMutex);
    recorder_->gatherThreads = threads;
    // Restarts the peak, so maxConcurrentRenders then tells only of renders from here on.
    recorder_->maxRendersInside = 0;
}

// ---- accounting ---------------------------------------------------------------------

SuiteCount Host::suiteCount(const std::string& name, A_long version) const {
    std::lock_guard lock(impl().mutex);
    const auto it = recorder_->suiteCounts.find({name, version});
    return it == recorder_->suiteCounts.end() ? SuiteCount{} : it->second;
}

// Adds up acquisitions over all names and versions and ignores releases: 2 of one suite and 3 of
// another give 5, even after all were released.
int Host::totalAcquires() const {
    std::lock_guard lock(impl().mutex);
    int total = 0;
    for (const auto& [key, count] : recorder_->suiteCounts) total += count.acquired;
    return total;
}

// Compares suite by suite, so a surplus in one cannot hide a leak in another: 2 acquired and 1
// released beside 1 acquired and 2 released gives false, though the totals agree. With nothing
// recorded the answer is true.
bool Host::allSuitesReleased() const {
    std::lock_guard lock(impl().mutex);
    for (const auto& [key, count] : recorder_->suiteCounts)
        if (count.acquired != count.released) return false;
    return true;
}

// Returns a copy, which is made before the lock is let go, so the caller can walk it while the
// host goes on logging.
std::vector<std::string> Host::acquireLog() const {
    std::lock_guard lock(impl().mutex);
    return recorder_->acquireLog;
}

std::vector<std::string> Host::releaseLog() const {
    std::lock_guard lock(impl().mutex);
    return recorder_->releaseLog;
}

std::vector<std::string> Host::requestLog() const {
    std::lock_guard lock(impl().mutex);
    return recorder_->requestLog;
}

int Host::liveHandles() const {
    std::lock_guard lock(impl().mutex);
    return static_cast<int>(impl().handles.size());
}

// Sums lock counts, not handles: one handle locked twice and another locked once give 3.
int Host::lockedHandles() const {
    std::lock_guard lock(impl().mutex);
    int locks = 0;
    for (const auto& [handle, block] : impl().handles) locks += block->locks;
    return locks;
}

int Host::liveWorlds() const {
    std::lock_guard lock(impl().mutex);
    return static_cast<int>(impl().worlds.size());
}

int Host::handleAllocations() const {
    std::lock_guard lock(impl().mutex);
    return recorder_->handleAllocations;
}

int Host::preRenderDeletions() const {
    std::lock_guard lock(impl().mutex);
    return recorder_->preRenderDeletions;
}

int Host::checkedOutLayers() const {
    std::lock_guard lock(impl().mutex);
    return recorder_->checkedOutLayers;
}

// Copies the block's contents whether or not the handle is locked. An empty block gives an empty
// vector, while an unknown or disposed handle throws, so the two cannot be confused.
std::vector<uint8_t> Host::handleBytes(PF_Handle h) const {
    std::lock_guard lock(impl().mutex);
    const auto it = impl().handles.find(h);
    if (it == impl().handles.end()) throw std::invalid_argument("hostsim: not a live handle");
    const auto* bytes = static_cast<const uint8_t*>(it->second->block);
    return std::vector<uint8_t>(bytes, bytes + it->second->size);
}

// Allocates and fills the block under one hold of the mutex, so other code that takes it never
// finds the handle with its bytes still missing.
PF_Handle Host::newHandleWithBytes(const std::vector<uint8_t>& bytes) {
    std::lock_guard lock(impl().mutex);
    PF_Handle h = impl().AllocateHandle(bytes.size(), false);
    if (!h) throw std::bad_alloc();
    // *h is the block's address. The copy is skipped for an empty vector, whose data() may be
    // null.
    if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

// The handle serves only as a lookup key and is never dereferenced, so a disposed one may be asked
// about.
bool Host::isLiveHandle(PF_Handle h) const {
    std::lock_guard lock(impl().mutex);
    return impl().handles.count(h) != 0;
}

int Host::badCalls() const {
    std::lock_guard lock(impl().mutex);
    return static_cast<int>(recorder_->misuse.size());
}

std::vector<std::string> Host::misuseLog() const {
    std::lock_guard lock(impl().mutex);
    return recorder_->misuse;
}

int Host::worldCopies() const {
    std::lock_guard lock(impl().mutex);
    return recorder_->worldCopies;
}

int Host::paramCheckouts() const {
    std::lock_guard lock(impl().mutex);
    return recorder_->paramCheckouts;
}

int Host::paramCheckins() const {
    std::lock_guard lock(impl().mutex);
    return recorder_->paramCheckins;
}

std::vector<ParamCheckout> Host::paramCheckoutLog() const {
    std::lock_guard lock(impl().mutex);
    return recorder_->paramCheckoutLog;
}

std::vector<LayerCheckout> Host::layerCheckouts() const {
    std::lock_guard lock(impl().mutex);
    return recorder_->layerCheckouts;
}

PF_PreRenderOutput Host::lastPreRenderOutput() const {
    std::lock_guard lock(impl().mutex);
    return recorder_->lastPreRenderOutput;
}

void Host::acceptAnySuite(bool on) {
    std::lock_guard lock(impl().mutex);
    recorder_->acceptAnySuite = on;
}

void Host::relayRecords(RecordRelay relay) { recorder_->relay = std::move(relay); }

void Host::keepCallLogs(bool on) {
    std::lock_guard lock(impl().mutex);
    recorder_->keepLogs = on;
}

// ---- fault injection ------------------------------------------------------------------

void Host::setBasicSuiteNull(bool null) {
    std::lock_guard lock(impl().mutex);
    // Only the pointer the plug-in reads is changed; impl().basic keeps its functions, so passing
    // false or calling clearFaults brings the suite back.
    inData().pica_basicP = null ? nullptr : &impl().basic;
}

void Host::refuseSuite(const std::string& name, A_long version) {
    std::lock_guard lock(impl().mutex);
    // There is one fault per name and version, so this replaces an earlier errorButPointer for the
    // same pair, and the reverse holds too.
    recorder_->suiteFaults[{name, version}] = SuiteFault::Refuse;
}

void Host::errorButPointer(const std::string& name, A_long version) {
    std::lock_guard lock(impl().mutex);
    // For this fault AcquireSuite returns an error but still hands out the table and counts the
    // acquisition, so a matching release is due.
    recorder_->suiteFaults[{name, version}] = SuiteFault::ErrorButPointer;
}

void Host::failHandleNew(int after) {
    std::lock_guard lock(impl().mutex);
    // Overwrites the whole record, so a second call restarts the fault with its own count and does
    // not add another.
    recorder_->handleNewFault = Fault{true, PF_Err_OUT_OF_MEMORY, after};
}

void Host::failHandleLock(int after) {
    std::lock_guard lock(impl().mutex);
    recorder_->handleLockFault = Fault{true, PF_Err_INTERNAL_STRUCT_DAMAGED, after};
}

void Host::failCallback(Callback which, PF_Err code, int after) {
    std::lock_guard lock(impl().mutex);
    // The enumerator's value is the index, so each callback has one fault of its own and a later
    // call for it replaces the earlier one.
    recorder_->callbackFaults[static_cast<int>(which)] = Fault{true, code, after};
}

int Host::faultsTaken() const {
    std::lock_guard lock(impl().mutex);
    return recorder_->faultsTaken;
}

// Removes planned faults only. The faultsTaken count, the logs and acceptAnySuite keep their
// values, so a test that goes on with the same host should compare counts before and after.
void Host::clearFaults() {
    std::lock_guard lock(impl().mutex);
    recorder_->suiteFaults.clear();
    recorder_->handleNewFault = Fault{};
    recorder_->handleLockFault = Fault{};
    recorder_->callbackFaults.fill(Fault{});
    // Undoes setBasicSuiteNull as well, which is kept in the input record and not among the
    // recorder's faults.
    inData().pica_basicP = &impl().basic;
}

}  // namespace hostsim
