#include "adapters/ofx/ofx_instance.h"

#include <new>

namespace lunsen::adapters::ofx {

Instance::Lease Instance::Borrow() noexcept {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!idle_.empty()) {
            std::unique_ptr<FrameStage> stage = std::move(idle_.back());
            idle_.pop_back();
            return Lease(*this, std::move(stage));
        }
    }
    return Lease(*this, std::unique_ptr<FrameStage>(new (std::nothrow) FrameStage));
}

void Instance::GiveBack(std::unique_ptr<FrameStage> stage) noexcept {
    if (!stage) return;
    std::lock_guard<std::mutex> lock(mutex_);
    try {
        idle_.push_back(std::move(stage));
    } catch (...) {
        // No room to keep it: the stage goes, and the next call makes another.
    }
}

}  // namespace lunsen::adapters::ofx
