// One effect instance of the OpenFX plug-in: the frame stages its render
// calls use. Hosts may render several frames of one instance at once (the
// plug-in says it is fully thread-safe), so each call borrows a stage of
// its own and gives it back; a stage keeps its buffers for the next call.
#pragma once
#include <memory>
#include <mutex>
#include <vector>

#include "adapters/ofx/ofx_frame.h"

namespace lunsen::adapters::ofx {

class Instance {
public:
    // A stage lent to one render call, given back when it ends.
    class Lease {
    public:
        Lease(Instance& owner, std::unique_ptr<FrameStage> stage) : owner_(owner), stage_(std::move(stage)) {}
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease() { owner_.GiveBack(std::move(stage_)); }
        // nullptr when memory was short.
        FrameStage* get() const { return stage_.get(); }

    private:
        Instance& owner_;
        std::unique_ptr<FrameStage> stage_;
    };

    // An idle stage, or a new one. Never throws.
    Lease Borrow() noexcept;

private:
    void GiveBack(std::unique_ptr<FrameStage> stage) noexcept;

    std::mutex mutex_;
    std::vector<std::unique_ptr<FrameStage>> idle_;
};

}  // namespace lunsen::adapters::ofx
