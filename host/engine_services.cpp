/*
 * Answers the engine's frame-copy and scratch-world requests with host suite calls and hands the
 * host's error codes back as they are.
 */
#include "host/engine_services.h"

namespace lunsen {

// Results cross between engine and host unconverted, so the codes must be equal.
static_assert(kRenderDone == PF_Err_NONE);
static_assert(kRenderOutOfMemory == PF_Err_OUT_OF_MEMORY);
static_assert(kRenderUnusableFrame == PF_Err_BAD_CALLBACK_PARAM);

PF_Err SuiteScratchWorld::New(A_long width, A_long height, ScratchWorld& world) {
    if (!suite_->new_world) return PF_Err_BAD_CALLBACK_PARAM;
    world_ = PF_EffectWorld{};
    if (PF_Err err = suite_->new_world(ref_, width, height, 0, &world_)) return err;
    // The engine gets only this description; world_ stays behind as the record Dispose must
    // return.
    world = ScratchWorld{world_.data, world_.rowbytes, world_.width, world_.height};
    return PF_Err_NONE;
}

void SuiteScratchWorld::Dispose() {
    if (suite_->dispose_world) suite_->dispose_world(ref_, &world_);
}

// The views are ignored: the copy runs between the constructor's two worlds.
int32_t SuiteFrameServices::CopyFrame(const FrameView&, const FrameView&) {
    const auto* transform =
        suites_.Get<PF_WorldTransformSuite1>(kPFWorldTransformSuite, kPFWorldTransformSuiteVersion1);
    if (!transform->copy) return PF_Err_BAD_CALLBACK_PARAM;
    return transform->copy(ref_, input_, output_, nullptr, nullptr);
}

int32_t SuiteFrameServices::NewScratchWorld(int32_t width, int32_t height, ScratchWorld& world) {
    // Only one world is tracked; emplace forgets an earlier one without disposing of it.
    scratch_.emplace(suites_.Get<PF_WorldSuite1>(kPFWorldSuite, kPFWorldSuiteVersion1), ref_);
    return scratch_->New(width, height, world);
}

void SuiteFrameServices::DisposeScratchWorld(ScratchWorld&) {
    if (scratch_) scratch_->Dispose();
}

}  // namespace lunsen
