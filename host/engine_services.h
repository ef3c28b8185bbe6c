// The engine's host interface in After Effects: the whole-frame copy through
// "PF World Transform Suite" 1 and the scratch world through "PF World
// Suite" 1, each suite acquired through the command's SuiteCache on first
// use (a refused suite throws HostError{516}).
#pragma once
#include <optional>

#include "engine/render_frame.h"
#include "hostbase/suite_cache.h"
#include "sdk/pf_suites.h"

namespace lunsen {

// One scratch world of "PF World Suite" 1: new_world into a record cleared
// beforehand, no flags; dispose_world of that record.
class SuiteScratchWorld {
public:
    SuiteScratchWorld(const PF_WorldSuite1* suite, PF_ProgPtr effect_ref) : suite_(suite), ref_(effect_ref) {}

    PF_Err New(A_long width, A_long height, ScratchWorld& world);
    void Dispose();

private:
    const PF_WorldSuite1* suite_;
    PF_ProgPtr ref_;
    PF_EffectWorld world_{};
};

// The frame host of one render call, over its worlds `input` and `output`
// (the ones the views given to RenderFrame describe).
class SuiteFrameServices final : public FrameServices {
public:
    SuiteFrameServices(SuiteCache& suites, PF_ProgPtr effect_ref, PF_EffectWorld* input, PF_EffectWorld* output)
        : suites_(suites), ref_(effect_ref), input_(input), output_(output) {}

    int32_t CopyFrame(const FrameView& input, const FrameView& output) override;
    int32_t NewScratchWorld(int32_t width, int32_t height, ScratchWorld& world) override;
    void DisposeScratchWorld(ScratchWorld& world) override;

private:
    SuiteCache& suites_;
    PF_ProgPtr ref_;
    PF_EffectWorld* input_;
    PF_EffectWorld* output_;
    std::optional<SuiteScratchWorld> scratch_;
};

// A host world as the engine reads it, with the depth the host named.
inline FrameView ViewOf(const PF_EffectWorld& world, PixelDepth depth) {
    return FrameView{depth, world.data, world.rowbytes, world.width, world.height};
}

}  // namespace lunsen
