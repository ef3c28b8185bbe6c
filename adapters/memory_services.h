// The engine's host for programs whose frames are plain memory: the
// whole-frame copy row by row with memcpy, and the scratch world from the
// heap. The scratch memory is kept for the next frame (an adapter's instance
// renders frame after frame of one size), so a frame costs no allocation.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "engine/render_frame.h"

namespace lunsen::adapters {

class MemoryServices final : public FrameServices {
public:
    int32_t CopyFrame(const FrameView& input, const FrameView& output) override {
        const size_t row = static_cast<size_t>(input.width) * static_cast<size_t>(BytesPerPixel(input.depth));
        const auto* from = static_cast<const uint8_t*>(input.data);
        auto* to = static_cast<uint8_t*>(output.data);
        for (int32_t y = 0; y < input.height && row > 0; ++y)
            std::memcpy(to + static_cast<ptrdiff_t>(y) * output.rowbytes,
                        from + static_cast<ptrdiff_t>(y) * input.rowbytes, row);
        return kRenderDone;
    }

    // Fails with the engine's out-of-memory code when the heap says no.
    int32_t NewScratchWorld(int32_t width, int32_t height, ScratchWorld& world) override {
        if (width <= 0 || height <= 0 || width > INT32_MAX / 4) return kRenderOutOfMemory;
        const size_t bytes = static_cast<size_t>(width) * 4 * static_cast<size_t>(height);
        if (bytes > scratchBytes_) {
            scratch_.reset(new (std::nothrow) uint8_t[bytes]);  // the engine zeroes what it uses
            scratchBytes_ = scratch_ ? bytes : 0;
            if (!scratch_) return kRenderOutOfMemory;
        }
        world = ScratchWorld{scratch_.get(), width * 4, width, height};
        return kRenderDone;
    }

    void DisposeScratchWorld(ScratchWorld& world) override { world = ScratchWorld{}; }

private:
    std::unique_ptr<uint8_t[]> scratch_;
    size_t scratchBytes_ = 0;
};

}  // namespace lunsen::adapters
