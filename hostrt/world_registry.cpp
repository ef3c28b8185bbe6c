// The process-wide record of hostrt::World objects, so that any host can tell
// the depth of a world it is shown, by the record's address or, for copies of
// the record (the input layer's params[0].u.ld), by its pixel pointer.
#include "hostrt/host_impl.h"

namespace hostrt {
namespace {

struct WorldRegistry {
    std::mutex mutex;
    std::map<const void*, PixelDepth> byRecord;
    std::map<const void*, PixelDepth> byData;
};

WorldRegistry& Registry() {
    static WorldRegistry registry;
    return registry;
}

}  // namespace

void RegisterWorld(const World* world) {
    WorldRegistry& r = Registry();
    std::lock_guard lock(r.mutex);
    r.byRecord[world->def()] = world->depth();
    r.byData[world->def()->data] = world->depth();
}

void UnregisterWorld(const World* world) {
    WorldRegistry& r = Registry();
    std::lock_guard lock(r.mutex);
    r.byRecord.erase(world->def());
    r.byData.erase(world->def()->data);
}

std::optional<PixelDepth> RegisteredWorldDepth(const PF_EffectWorld* def) {
    WorldRegistry& r = Registry();
    std::lock_guard lock(r.mutex);
    if (auto it = r.byRecord.find(def); it != r.byRecord.end()) return it->second;
    if (def->data) {
        if (auto it = r.byData.find(def->data); it != r.byData.end()) return it->second;
    }
    return std::nullopt;
}

}  // namespace hostrt
