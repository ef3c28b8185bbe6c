// Which host a callback serves. Inside Host::call the calling thread's current
// host is the one making the call. Outside any call (a test that hands
// host.inData() straight to a handler or a suite cache) it is the most
// recently created host of this thread that is still alive.
#include <algorithm>
#include <cstdint>

#include "hostrt/host_impl.h"

namespace hostrt {
namespace {

struct CallContext {
    Host::Impl* impl = nullptr;
    SmartFrame* frame = nullptr;
    PF_Cmd cmd = -1;
};

thread_local CallContext tls_call;
thread_local int tls_callback_depth = 0;

// Hosts created on this thread, oldest first, each with its serial number so
// that a new host at a dead host's address is not mistaken for it.
thread_local std::vector<std::pair<Host::Impl*, uint64_t>> tls_created;

std::mutex live_mutex;
std::map<Host::Impl*, uint64_t>& LiveHosts() {
    static std::map<Host::Impl*, uint64_t> live;
    return live;
}
uint64_t next_serial = 1;

}  // namespace

void RegisterLiveHost(Host::Impl* impl) {
    std::lock_guard lock(live_mutex);
    const uint64_t serial = next_serial++;
    LiveHosts()[impl] = serial;
    tls_created.emplace_back(impl, serial);
}

void UnregisterLiveHost(Host::Impl* impl) {
    std::lock_guard lock(live_mutex);
    LiveHosts().erase(impl);
    std::erase_if(tls_created, [impl](const auto& entry) { return entry.first == impl; });
}

Host::Impl* CurrentImpl() {
    if (tls_call.impl) return tls_call.impl;
    std::lock_guard lock(live_mutex);
    const auto& live = LiveHosts();
    for (auto it = tls_created.rbegin(); it != tls_created.rend(); ++it) {
        const auto found = live.find(it->first);
        if (found != live.end() && found->second == it->second) return it->first;
    }
    return nullptr;
}

CallbackGuard::CallbackGuard() { ++tls_callback_depth; }
CallbackGuard::~CallbackGuard() { --tls_callback_depth; }
bool InHostCallback() { return tls_callback_depth > 0; }

SmartFrame* CurrentFrame() { return tls_call.frame; }
PF_Cmd CurrentCommand() { return tls_call.cmd; }

CurrentScope::CurrentScope(Host::Impl* impl, SmartFrame* frame, PF_Cmd cmd)
    : previousImpl_(tls_call.impl), previousFrame_(tls_call.frame), previousCmd_(tls_call.cmd) {
    tls_call = CallContext{impl, frame, cmd};
}

CurrentScope::~CurrentScope() { tls_call = CallContext{previousImpl_, previousFrame_, previousCmd_}; }

Host* Host::current() {
    Impl* impl = CurrentImpl();
    return impl ? &impl->host : nullptr;
}

}  // namespace hostrt
