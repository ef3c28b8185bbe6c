// The edge map's storage: a scratch host world from "PF World Suite" 1,
// stride / 4 by H + 2 eight-bit pixels, zeroed, disposed of when this holder
// goes out of scope, on every path once the host made it.
#pragma once
#include <cstdint>
#include <cstring>

#include "engine/edge_map.h"
#include "sdk/pf_suites.h"

namespace lunsen {

class MapWorld {
public:
    MapWorld(const PF_WorldSuite1* suite, PF_ProgPtr effect_ref) : suite_(suite), ref_(effect_ref) {}
    ~MapWorld() {
        if (made_ && suite_->dispose_world) suite_->dispose_world(ref_, &world_);
    }
    MapWorld(const MapWorld&) = delete;
    MapWorld& operator=(const MapWorld&) = delete;

    // Asks the host for the world, checks that it can hold the map, zeroes
    // all (H + 2) * stride bytes from its data pointer and lays the map over
    // them: origin at data + stride + 4, rows `stride` apart (the world's own
    // rowbytes are not used for addressing).
    PF_Err Allocate(int32_t width, int32_t height) {
        if (!suite_->new_world) return PF_Err_BAD_CALLBACK_PARAM;
        if (height > INT32_MAX - 2) return PF_Err_OUT_OF_MEMORY;  // no such world fits in memory
        const int32_t stride = EdgeMapStride(width);
        world_ = PF_EffectWorld{};
        if (PF_Err err = suite_->new_world(ref_, stride / 4, height + 2, 0, &world_)) return err;
        made_ = true;
        if (!world_.data) return PF_Err_OUT_OF_MEMORY;
        const int64_t bytes = static_cast<int64_t>(stride) * (static_cast<int64_t>(height) + 2);
        if (world_.rowbytes <= 0 || world_.height <= 0 ||
            static_cast<int64_t>(world_.rowbytes) * world_.height < bytes) {
            return PF_Err_BAD_CALLBACK_PARAM;
        }
        auto* storage = static_cast<uint8_t*>(world_.data);
        std::memset(storage, 0, static_cast<size_t>(bytes));
        map_.stride = stride;
        map_.origin = storage + stride + 4;
        map_.width = width;
        map_.height = height;
        return PF_Err_NONE;
    }

    const EdgeMap& Map() const { return map_; }

private:
    const PF_WorldSuite1* suite_;
    PF_ProgPtr ref_;
    PF_EffectWorld world_{};
    bool made_ = false;
    EdgeMap map_{};
};

}  // namespace lunsen
