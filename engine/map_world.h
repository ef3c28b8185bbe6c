// The edge map's storage: a scratch world from the host, stride / 4 by H + 2
// four-byte pixels, zeroed, given back when this holder goes out of scope,
// on every path once the host made it.
#pragma once
#include <cstdint>
#include <cstring>

#include "engine/edge_map.h"
#include "engine/render_frame.h"

namespace lunsen {

class MapWorld {
public:
    explicit MapWorld(FrameServices& host) : host_(host) {}
    ~MapWorld() {
        if (made_) host_.DisposeScratchWorld(world_);
    }
    MapWorld(const MapWorld&) = delete;
    MapWorld& operator=(const MapWorld&) = delete;

    // Asks the host for the world, checks that it can hold the map, zeroes
    // all (H + 2) * stride bytes from its data pointer and lays the map over
    // them: origin at data + stride + 4, rows `stride` apart (the world's own
    // rowbytes are not used for addressing).
    int32_t Allocate(int32_t width, int32_t height) {
        if (height > INT32_MAX - 2) return kRenderOutOfMemory;  // no such world fits in memory
        const int32_t stride = EdgeMapStride(width);
        world_ = ScratchWorld{};
        if (int32_t err = host_.NewScratchWorld(stride / 4, height + 2, world_)) return err;
        made_ = true;
        if (!world_.data) return kRenderOutOfMemory;
        const int64_t bytes = static_cast<int64_t>(stride) * (static_cast<int64_t>(height) + 2);
        if (world_.rowbytes <= 0 || world_.height <= 0 ||
            static_cast<int64_t>(world_.rowbytes) * world_.height < bytes) {
            return kRenderUnusableFrame;
        }
        auto* storage = static_cast<uint8_t*>(world_.data);
        std::memset(storage, 0, static_cast<size_t>(bytes));
        map_.stride = stride;
        map_.origin = storage + stride + 4;
        map_.width = width;
        map_.height = height;
        return kRenderDone;
    }

    const EdgeMap& Map() const { return map_; }

private:
    FrameServices& host_;
    ScratchWorld world_{};
    bool made_ = false;
    EdgeMap map_{};
};

}  // namespace lunsen
