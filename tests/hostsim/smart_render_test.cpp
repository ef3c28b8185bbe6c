// A smart pre-render / render round trip through a tiny fake effect: the
// pre-render data handle, the layer checkout, the pixel checkouts, the copy
// and the deletion of the pre-render data, on one thread and on eight.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "suite_access.h"

namespace {
using hostsim::Host;
using hostsim::World;
using hostsim_test::Acquire;
using hostsim_test::Release;
using lunsen::effect::PixelDepth;

// CopyingEffect sends the two smart commands to PreRender and Render. PreRender stores this number
// in a handle, checks out layer 0 and reports the rectangles it gets; Render looks for the number
// again and then copies the input pixels to the output. The handle outlives both calls and goes
// away in DeletePreRenderData. Afterwards the tests compare pixels and read the host's counters
// for handles, locks, layers or suites still held, first on one thread and then on eight.
constexpr int32_t kRecordValue = 0x5EC0DA7A;

// Disposes of the pre-render handle; the host calls it after the render.
void DeletePreRenderData(void* data) {
    // The callback receives nothing but the data pointer, so the host has to be found through
    // Host::current().
    Host* host = Host::current();
    ASSERT_NE(host, nullptr) << "the host is current while it deletes pre-render data";
    host->inData().utils->host_dispose_handle(static_cast<PF_Handle>(data));
}

// Leaves two things for Render: the handle in pre_render_data and the layer checked out under id
// 0.
PF_Err PreRender(PF_InData* in, PF_PreRenderExtra* extra) {
    // The struct name ends in 1, but the version asked for is 2. The release must name the same
    // version, since the host counts suites by name and version.
    auto* handles = Acquire<PF_HandleSuite1>(*in, kPFHandleSuite, 2);
    PF_Handle h = handles->host_new_handle(sizeof kRecordValue);
    // The handle is not the address of its memory; locking yields that, and the unlock below has
    // to match it.
    std::memcpy(handles->host_lock_handle(h), &kRecordValue, sizeof kRecordValue);
    handles->host_unlock_handle(h);
    Release(*in, kPFHandleSuite, 2);
    extra->output->pre_render_data = h;
    // Handle and deleter are stored before the checkout, so an early return on its error still
    // leaves the handle reachable through the output.
    extra->output->delete_pre_render_data_func = DeletePreRenderData;

    PF_RenderRequest request = extra->input->output_request;
    PF_CheckoutResult result{};
    // The first 0 is the parameter index of the input layer, the second the checkout id that
    // Render has to repeat.
    const PF_Err err = extra->cb->checkout_layer(in->effect_ref, 0, 0, &request, in->current_time, in->time_step,
                                                 in->time_scale, &result);
    if (err) return err;
    extra->output->result_rect = result.result_rect;
    extra->output->max_result_rect = result.max_result_rect;
    return PF_Err_NONE;
}

PF_Err Render(PF_InData* in, PF_SmartRenderExtra* extra) {
    auto* handles = Acquire<PF_HandleSuite1>(*in, kPFHandleSuite, 2);
    auto h = static_cast<PF_Handle>(extra->input->pre_render_data);
    int32_t value = 0;
    std::memcpy(&value, handles->host_lock_handle(h), sizeof value);
    handles->host_unlock_handle(h);
    Release(*in, kPFHandleSuite, 2);
    // Shows that the handle and its contents survived from pre-render to render, before any pixels
    // are touched.
    if (value != kRecordValue) return PF_Err_INTERNAL_STRUCT_DAMAGED;

    PF_EffectWorld* input = nullptr;
    PF_EffectWorld* output = nullptr;
    // Works only because PreRender checked out a layer under id 0.
    if (PF_Err err = extra->cb->checkout_layer_pixels(in->effect_ref, 0, &input)) return err;
    if (PF_Err err = extra->cb->checkout_output(in->effect_ref, &output)) return err;
    auto* transform = Acquire<PF_WorldTransformSuite1>(*in, kPFWorldTransformSuite, 1);
    // Null rectangles ask for the whole frame.
    const PF_Err err = transform->copy(in->effect_ref, input, output, nullptr, nullptr);
    // Released before err is looked at, so a failed copy does not keep the suite acquired.
    Release(*in, kPFWorldTransformSuite, 1);
    if (err) return err;
    return extra->cb->checkin_layer_pixels(in->effect_ref, 0);
}

// The type behind extra depends on the command, so each cast is valid only in its own case.
PF_Err CopyingEffect(PF_Cmd cmd, PF_InData* in, PF_OutData*, PF_ParamDef**, PF_LayerDef*, void* extra) {
    switch (cmd) {
    case PF_Cmd_SMART_PRE_RENDER: return PreRender(in, static_cast<PF_PreRenderExtra*>(extra));
    case PF_Cmd_SMART_RENDER: return Render(in, static_cast<PF_SmartRenderExtra*>(extra));
    default: return PF_Err_NONE;
    }
}

void FillPattern(World& world, int seed) {
    // Covers row padding too. Values wrap at 256: with seed 1, byte 37 is 37 * 7 + 1 = 260, stored
    // as 4.
    for (size_t i = 0; i < world.bytes().size(); ++i) world.bytes()[i] = static_cast<uint8_t>(i * 7 + seed);
}

class SmartRoundTrip : public testing::TestWithParam<PixelDepth> {};

TEST_P(SmartRoundTrip, OutputIsTheInputAndNothingIsLeftBehind) {
    Host host(CopyingEffect);
    // The two worlds have different row lengths, 32 and 24 bytes at 8 bits, so one block copy of
    // the buffer would shift the rows.
    World input(GetParam(), 5, 3, 5 * lunsen::effect::BytesPerPixel(GetParam()) + 12);
    World output(GetParam(), 5, 3, 5 * lunsen::effect::BytesPerPixel(GetParam()) + 4);
    FillPattern(input, 1);
    const std::vector<uint8_t> input_before = input.bytes();

    ASSERT_EQ(host.smartRender(input, output), PF_Err_NONE);
    EXPECT_EQ(output.pixelBytes(), input.pixelBytes());
    // Compares the whole input buffer, padding included, to show the render only read it.
    EXPECT_EQ(input.bytes(), input_before);

    const PF_PreRenderOutput pre = host.lastPreRenderOutput();
    EXPECT_EQ(pre.result_rect.right, 5);
    EXPECT_EQ(pre.result_rect.bottom, 3);
    ASSERT_EQ(host.layerCheckouts().size(), 1u);
    EXPECT_EQ(host.layerCheckouts()[0].request.rect.right, 5);
    EXPECT_EQ(host.layerCheckouts()[0].request.rect.bottom, 3);
    EXPECT_EQ(host.preRenderDeletions(), 1);
    // The deletion count alone would not show that the handle was really disposed of; this does.
    EXPECT_EQ(host.liveHandles(), 0);
    EXPECT_EQ(host.lockedHandles(), 0);
    EXPECT_EQ(host.checkedOutLayers(), 0);
    EXPECT_EQ(host.worldCopies(), 1);
    EXPECT_TRUE(host.allSuitesReleased());
    EXPECT_EQ(host.badCalls(), 0) << testing::PrintToString(host.misuseLog());
}

INSTANTIATE_TEST_SUITE_P(AllDepths, SmartRoundTrip,
                         testing::Values(PixelDepth::Bits8, PixelDepth::Bits16, PixelDepth::Float32));

TEST(SmartPreRender, HandsOverTheRequestAndTheChosenLayerResult) {
    Host host(CopyingEffect);
    PF_RenderRequest request{};
    request.rect = PF_LRect{2, 3, 40, 50};
    request.field = 1;
    request.preserve_rgb_of_zero_alpha = 1;
    PF_CheckoutResult layer{};
    // The request, the result and the maximum result all differ, so passing on the wrong rectangle
    // would show.
    layer.result_rect = PF_LRect{1, 1, 9, 9};
    layer.max_result_rect = PF_LRect{0, 0, 10, 10};
    PF_PreRenderOutput output{};
    ASSERT_EQ(host.smartPreRender(request, layer, output), PF_Err_NONE);
    ASSERT_EQ(host.layerCheckouts().size(), 1u);
    // Comparing the whole record means field and preserve_rgb_of_zero_alpha have to arrive as well
    // as the rectangle.
    EXPECT_EQ(std::memcmp(&host.layerCheckouts()[0].request, &request, sizeof request), 0);
    EXPECT_EQ(output.result_rect.left, 1);
    EXPECT_EQ(output.max_result_rect.right, 10);
    EXPECT_NE(output.pre_render_data, nullptr);
    EXPECT_EQ(host.preRenderDeletions(), 0) << "alone, the pre-render data is the test's";
}

TEST(SmartRender, PixelCheckoutOfAnIdNeverCheckedOutIsRefused) {
    // Pre-render succeeds here without checking out a layer, so id 3 is unknown when the render
    // asks for it.
    auto effect = [](PF_Cmd cmd, PF_InData* in, PF_OutData*, PF_ParamDef**, PF_LayerDef*, void* extra) -> PF_Err {
        if (cmd != PF_Cmd_SMART_RENDER) return PF_Err_NONE;
        PF_EffectWorld* world = nullptr;
        return static_cast<PF_SmartRenderExtra*>(extra)->cb->checkout_layer_pixels(in->effect_ref, 3, &world);
    };
    Host host(effect);
    World input(PixelDepth::Bits8, 2, 2), output(PixelDepth::Bits8, 2, 2);
    EXPECT_EQ(host.smartRender(input, output), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(host.badCalls(), 1);
}

TEST(SmartRender, EightThreadsWithAHostEach) {
    constexpr int kThreads = 8, kFrames = 20;
    std::vector<std::thread> threads;
    // Each thread writes only its own int, so no lock is needed. A vector<bool> would not do, as
    // its neighbouring elements can share a byte.
    std::vector<int> failures(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &failures] {
            Host host(CopyingEffect);
            for (int f = 0; f < kFrames; ++f) {
                World input(PixelDepth::Bits8, 16 + t, 9, 0), output(PixelDepth::Bits8, 16 + t, 9, 0);
                // The seed changes with thread and frame, so pixels left from another frame would
                // not match.
                FillPattern(input, t * 100 + f);
                if (host.smartRender(input, output) != PF_Err_NONE || output.pixelBytes() != input.pixelBytes())
                    ++failures[t];
            }
            // The handle suite is acquired once in PreRender and once in Render, so 20 frames make
            // 40 acquisitions.
            if (host.preRenderDeletions() != kFrames || host.liveHandles() != 0 ||
                host.suiteCount(kPFHandleSuite, 2).acquired != 2 * kFrames || !host.allSuitesReleased())
                ++failures[t];
        });
    }
    // The results may be read only after every thread has been joined.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
}

TEST(SmartRender, EightThreadsSharingOneHost) {
    constexpr int kThreads = 8, kFrames = 20;
    // All threads use checkout id 0 on this one host at the same time, so it must keep the layers
    // and pre-render data of concurrent renders apart.
    Host host(CopyingEffect);
    std::vector<std::thread> threads;
    std::vector<int> failures(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &host, &failures] {
            for (int f = 0; f < kFrames; ++f) {
                // Heights run from 5 to 12, one for each thread, so a mixed-up world would also
                // have the wrong size.
                World input(PixelDepth::Bits16, 7, 5 + t, 0), output(PixelDepth::Bits16, 7, 5 + t, 0);
                FillPattern(input, t + f);
                if (host.smartRender(input, output) != PF_Err_NONE || output.pixelBytes() != input.pixelBytes())
                    ++failures[t];
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
    // Eight threads of 20 frames make 160; a lost update of the shared counter would leave it
    // lower.
    EXPECT_EQ(host.preRenderDeletions(), kThreads * kFrames);
    EXPECT_EQ(host.worldCopies(), kThreads * kFrames);
    EXPECT_EQ(host.liveHandles(), 0);
    EXPECT_EQ(host.checkedOutLayers(), 0);
    EXPECT_TRUE(host.allSuitesReleased());
    EXPECT_EQ(host.badCalls(), 0);
}

}  // namespace
