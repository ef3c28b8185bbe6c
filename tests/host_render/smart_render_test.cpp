// The smart pair: pre-render's request, rectangles and pre-render data;
// render's worlds, pixel format and dispatch.
#include <gtest/gtest.h>

#include <cstring>

#include "host/pre_render_record.h"
#include "render_test_support.h"
#include "settings/param_index.h"
#include "settings/param_values.h"

namespace lunsen {
namespace {
using hostsim::World;
using testing::DrawStaircase;
using testing::KernelOutput;
using testing::RenderHost;

// ---- smart pre-render ----------------------------------------------------------

bool SameRect(const PF_LRect& a, const PF_LRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The known fields and some of the unused and reserved words are nonzero, so a request that the
// effect rebuilt from the fields it knows, instead of copying it, fails the byte comparison. The
// rectangle is 703 by 475 pixels and not empty.
PF_RenderRequest OddRequest() {
    PF_RenderRequest request{};
    request.rect = PF_LRect{-3, 5, 700, 480};
    request.field = 2;
    request.channel_mask = 0x5;
    request.preserve_rgb_of_zero_alpha = 1;
    request.unused[0] = 7;
    request.unused[2] = 9;
    request.reserved[0] = 0x11111111;
    request.reserved[3] = -42;
    return request;
}

// The request as the effect passes it on: everything the host asked for, the
// rectangle replaced.
PF_RenderRequest WithRect(PF_RenderRequest request, const PF_LRect& rect) {
    // The parameter is a copy, so the caller can derive several requests from the same original.
    request.rect = rect;
    return request;
}

// The request covers 703 by 475 pixels and the layer 810 by 604. The second checkout has to name
// the larger area, taken from the layer's maximum rectangle that the first one brought back.
TEST(SmartPreRender, AsksForTheWholeLayerWhateverAreaIsAskedOfIt) {
    RenderHost h;
    // Time, step and scale are three different numbers, so that a swap of two of them shows in the
    // checkouts below.
    h.host.setTime(48, 2, 24);
    const PF_RenderRequest request = OddRequest();
    PF_CheckoutResult layer{};
    layer.result_rect = PF_LRect{-10, -4, 800, 600};
    layer.max_result_rect = PF_LRect{-10, -4, 800, 600};
    PF_PreRenderOutput output{};
    ASSERT_EQ(h.host.smartPreRender(request, layer, output), PF_Err_NONE);
    // First the layer's extent, with an empty rectangle, then all of it.
    const auto checkouts = h.host.layerCheckouts();
    ASSERT_EQ(checkouts.size(), 2u);
    const PF_RenderRequest bounds = WithRect(request, PF_LRect{0, 0, 0, 0});
    const PF_RenderRequest whole = WithRect(request, layer.max_result_rect);
    // Comparing the whole struct takes in the field, the channel mask and the unused and reserved
    // words, which must pass through unchanged.
    EXPECT_EQ(std::memcmp(&checkouts[0].request, &bounds, sizeof bounds), 0);
    EXPECT_EQ(std::memcmp(&checkouts[1].request, &whole, sizeof whole), 0);
    // The two checkouts of the same layer need different ids. The one for the extent uses 1, and
    // the one for the real pixels keeps 0, the same id as the single checkout of an empty request.
    EXPECT_EQ(checkouts[0].checkoutId, 1);
    EXPECT_EQ(checkouts[1].checkoutId, 0);
    for (const auto& c : checkouts) {
        EXPECT_EQ(c.index, 0);
        EXPECT_EQ(c.whatTime, 48);
        EXPECT_EQ(c.timeStep, 2);
        EXPECT_EQ(c.timeScale, 24u);
    }
    // The result reaches past the request, and says so.
    EXPECT_TRUE(SameRect(output.result_rect, layer.result_rect));
    EXPECT_EQ(output.flags, PF_RenderOutputFlag_RETURNS_EXTRA_PIXELS);
    // Only the pre-render half ran, so the test does the host's part and frees the data itself.
    output.delete_pre_render_data_func(output.pre_render_data);
}

TEST(SmartPreRender, PassesAnEmptyRequestOnAsItCame) {
    RenderHost h;
    PF_RenderRequest request = OddRequest();
    // Left equals right, so the rectangle has no area although it is 4 rows high. Emptiness has to
    // be judged per axis, not by all four fields being zero.
    request.rect = PF_LRect{5, 5, 5, 9};
    PF_CheckoutResult layer{};
    layer.max_result_rect = PF_LRect{0, 0, 64, 48};
    PF_PreRenderOutput output{};
    ASSERT_EQ(h.host.smartPreRender(request, layer, output), PF_Err_NONE);
    const auto checkouts = h.host.layerCheckouts();
    // An empty request needs no look at the layer's extent first: it goes out once, with its own
    // rectangle.
    ASSERT_EQ(checkouts.size(), 1u);
    EXPECT_EQ(std::memcmp(&checkouts[0].request, &request, sizeof request), 0);
    EXPECT_EQ(checkouts[0].checkoutId, 0);
    EXPECT_TRUE(SameRect(output.max_result_rect, layer.max_result_rect));
    // The layer's result rectangle was left empty, so nothing reaches past the request and the
    // extra-pixels flag must stay off.
    EXPECT_EQ(output.flags, 0);
    output.delete_pre_render_data_func(output.pre_render_data);
}

// One merge: output is what stands in the pre-render output before the command, input is what the
// layer checkout returns, and merged is what the output must hold afterwards.
struct MergeCase {
    const char* name;
    PF_LRect output, input, merged;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of the struct's raw
// bytes.
void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }

class RectMerge : public ::testing::TestWithParam<MergeCase> {};

// Both rectangles get the same values here, so each row checks the rule twice. A separate test
// gives them different values.
TEST_P(RectMerge, ResultAndMaximumRectanglesMergeAlike) {
    const MergeCase& c = GetParam();
    RenderHost h;
    PF_CheckoutResult layer{};
    layer.result_rect = c.input;
    layer.max_result_rect = c.input;
    PF_PreRenderOutput output{};
    // Filled in before the call because the effect merges into what the output already holds
    // rather than overwriting it.
    output.result_rect = c.output;
    output.max_result_rect = c.output;
    ASSERT_EQ(h.host.smartPreRender(OddRequest(), layer, output), PF_Err_NONE);
    EXPECT_TRUE(SameRect(output.result_rect, c.merged));
    EXPECT_TRUE(SameRect(output.max_result_rect, c.merged));
    output.delete_pre_render_data_func(output.pre_render_data);
}

// The union takes the smaller left and top and the larger right and bottom: {10, 10, 20, 20} with
// {0, 15, 15, 30} gives {0, 10, 20, 30}. An empty output is replaced by the input even when the
// input is empty too, as the last row shows, so the output has to be tested first.
INSTANTIATE_TEST_SUITE_P(
    Cases, RectMerge,
    ::testing::Values(MergeCase{"empty output takes the input's", {0, 0, 0, 0}, {1, 2, 30, 40}, {1, 2, 30, 40}},
                      MergeCase{"inverted output counts as empty", {10, 10, 5, 20}, {1, 2, 3, 4}, {1, 2, 3, 4}},
                      MergeCase{"flat output counts as empty", {0, 7, 50, 7}, {1, 2, 3, 4}, {1, 2, 3, 4}},
                      MergeCase{"both set give the union", {10, 10, 20, 20}, {0, 15, 15, 30}, {0, 10, 20, 30}},
                      MergeCase{"contained input", {0, 0, 100, 100}, {10, 10, 20, 20}, {0, 0, 100, 100}},
                      MergeCase{"negative coordinates", {-5, -5, 5, 5}, {-10, 0, 0, 10}, {-10, -5, 5, 10}},
                      MergeCase{"empty input keeps the output's", {10, 10, 20, 20}, {5, 5, 5, 9}, {10, 10, 20, 20}},
                      MergeCase{"both empty stay", {0, 0, 0, 0}, {3, 3, 1, 1}, {3, 3, 1, 1}}));

// The result rectangle needs a union while the maximum starts empty and is simply replaced.
// Deciding emptiness once for both would get one of them wrong.
TEST(SmartPreRender, MergesTheTwoRectanglesEachOnItsOwn) {
    RenderHost h;
    PF_CheckoutResult layer{};
    layer.result_rect = PF_LRect{0, 0, 10, 10};
    layer.max_result_rect = PF_LRect{-4, -4, 14, 14};
    PF_PreRenderOutput output{};
    output.result_rect = PF_LRect{5, 5, 20, 8};
    ASSERT_EQ(h.host.smartPreRender(OddRequest(), layer, output), PF_Err_NONE);
    EXPECT_TRUE(SameRect(output.result_rect, PF_LRect{0, 0, 20, 10}));
    EXPECT_TRUE(SameRect(output.max_result_rect, PF_LRect{-4, -4, 14, 14}));
    output.delete_pre_render_data_func(output.pre_render_data);
}

// The sliders and colour channels get values that differ from one another, so two fields exchanged
// in the record would show.
TEST(SmartPreRender, HandsTheValuesOverInAHandleTheHostCanDelete) {
    RenderHost h;
    h.host.setSlider(1, 21);
    h.host.setSlider(2, 43);
    h.host.setSlider(7, 65);
    h.host.setCheckbox(3, true);
    h.host.setColor(4, 1, 2, 3);
    h.host.setSlider(5, 87);
    h.host.setCheckbox(6, true);
    PF_PreRenderOutput output{};
    ASSERT_EQ(h.host.smartPreRender(OddRequest(), PF_CheckoutResult{}, output), PF_Err_NONE);
    auto handle = static_cast<PF_Handle>(output.pre_render_data);
    ASSERT_NE(handle, nullptr);
    ASSERT_NE(output.delete_pre_render_data_func, nullptr);
    ASSERT_TRUE(h.host.isLiveHandle(handle));
    const std::vector<uint8_t> bytes = h.host.handleBytes(handle);
    // The handle may be larger than the record but never smaller, or the copy below would read
    // past the end of the bytes.
    ASSERT_GE(bytes.size(), sizeof(PreRenderRecord));
    PreRenderRecord record;
    std::memcpy(&record, bytes.data(), sizeof record);
    // The record must begin with nine 32-bit integers in this order: parameters 1, 2, 7 and 3,
    // then red, green and blue of 4, then 5 and 6. Only these 36 bytes are compared, so moving or
    // widening a field breaks the test.
    const int32_t expected[9] = {21, 43, 65, 1, 1, 2, 3, 87, 1};
    EXPECT_EQ(std::memcmp(&record, expected, sizeof expected), 0);
    // The lock and the suites must be given back before pre-render returns, since the host keeps
    // the handle until render or deletion.
    EXPECT_EQ(h.host.lockedHandles(), 0);
    EXPECT_TRUE(h.host.allSuitesReleased());

    output.delete_pre_render_data_func(output.pre_render_data);
    // The delete function gets nothing but the data pointer, yet it has to free the handle through
    // the host and give back any suite it takes for that.
    EXPECT_FALSE(h.host.isLiveHandle(handle));
    EXPECT_EQ(h.host.liveHandles(), 0);
    EXPECT_TRUE(h.host.allSuitesReleased());
    EXPECT_EQ(h.host.badCalls(), 0) << ::testing::PrintToString(h.host.misuseLog());
}

// The handle comes before any layer checkout, so when the allocation fails there is nothing to
// undo and the layer was never asked for.
TEST(SmartPreRender, NoHandleIsOutOfMemory) {
    RenderHost h;
    h.host.failHandleNew();
    PF_PreRenderOutput output{};
    EXPECT_EQ(h.host.smartPreRender(OddRequest(), PF_CheckoutResult{}, output), PF_Err_OUT_OF_MEMORY);
    EXPECT_EQ(output.pre_render_data, nullptr);
    EXPECT_TRUE(h.host.layerCheckouts().empty());
}

// Unlike a failed allocation, a failed lock is no error for the host. The handle is freed again,
// and both the data and the delete function stay null, so the host has nothing to delete a second
// time.
TEST(SmartPreRender, AnUnlockableHandleIsGivenBackAndNothingElseHappens) {
    RenderHost h;
    h.host.failHandleLock();
    PF_PreRenderOutput output{};
    EXPECT_EQ(h.host.smartPreRender(OddRequest(), PF_CheckoutResult{}, output), PF_Err_NONE);
    EXPECT_EQ(output.pre_render_data, nullptr);
    EXPECT_EQ(output.delete_pre_render_data_func, nullptr);
    EXPECT_EQ(h.host.liveHandles(), 0);
    EXPECT_TRUE(h.host.layerCheckouts().empty());
    EXPECT_EQ(h.host.paramCheckouts(), 0);
}

// The data and its delete function are handed over even though the checkout fails, so the host can
// still free the handle. The callback's code comes back as it was, and the handle is already
// unlocked.
TEST(SmartPreRender, ALayerCheckoutFailureIsTheResultAndTheDataStaysDeletable) {
    RenderHost h;
    h.host.failCallback(hostsim::Callback::CheckoutLayer, 0x777);
    PF_PreRenderOutput output{};
    output.result_rect = PF_LRect{0, 0, 0, 0};
    EXPECT_EQ(h.host.smartPreRender(OddRequest(), PF_CheckoutResult{}, output), 0x777);
    EXPECT_TRUE(SameRect(output.result_rect, PF_LRect{0, 0, 0, 0}));
    EXPECT_EQ(h.host.lockedHandles(), 0);
    ASSERT_NE(output.delete_pre_render_data_func, nullptr);
    output.delete_pre_render_data_func(output.pre_render_data);
    EXPECT_EQ(h.host.liveHandles(), 0);
}

// ---- values by checkout -----------------------------------------------------------

TEST(CheckoutParamValues, ReadsInItsOrderAndSplitsTheColourWord) {
    RenderHost h;
    // The index table has to be computed before ParamIndex() is read; the test then looks up
    // positions through it instead of assuming a layout.
    ASSERT_NE(ComputeParamIndex(&h.host.inData()), nullptr);
    const ParamIndexTable& index = *ParamIndex();
    // 0x1E140AFF as the 32-bit little-endian word: alpha 255, red 10, green 20, blue 30.
    const uint32_t word = 0x1E140AFF;
    // The bytes in memory are FF 0A 14 1E, which is the order of alpha, red, green and blue in
    // PF_Pixel.
    std::memcpy(&h.host.params()[index.KeyColor].u.cd.value, &word, 4);
    h.host.setSlider(1, 5);
    h.host.setSlider(5, 6);
    // The log may already hold entries from setup, so only those after this point are counted.
    const auto before = h.host.paramCheckoutLog().size();
    ParamSnapshot values = FactoryDefaults;
    CheckoutParamValues(values, &h.host.inData());
    EXPECT_EQ(values, (ParamSnapshot{5, FactoryDefaults.Softness, 0, 0, 10, 20, 30, 6, 0, 1}));
    const auto log = h.host.paramCheckoutLog();
    ASSERT_EQ(log.size() - before, 7u);
    // The order is not that of the snapshot's fields: the key's threshold and invert come before
    // its enable, and the colour is last. It decides which values survive a failure halfway.
    const PF_ParamIndex order[7] = {index.ColorThreshold, index.Softness,       index.Bias,    index.ColorkeyThreshold,
                                    index.ColorkeyInvert, index.ColorkeyEnable, index.KeyColor};
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(log[before + i].index, order[i]) << i;
    EXPECT_EQ(h.host.paramCheckins(), h.host.paramCheckouts());
}

TEST(CheckoutParamValues, StopsAtTheFirstFailedCheckoutWithoutAnError) {
    RenderHost h;
    ASSERT_NE(ComputeParamIndex(&h.host.inData()), nullptr);
    for (A_long id : {1, 2, 7, 5}) h.host.setSlider(id, 3);
    // Both boxes are ticked so that the zeros expected for them below prove they were not read.
    h.host.setCheckbox(3, true);
    h.host.setCheckbox(6, true);
    // Four checkouts succeed and the fifth, ColorkeyInvert, fails. Reading stops there, so enable
    // and colour are never asked for.
    h.host.failCallback(hostsim::Callback::CheckoutParam, PF_Err_INVALID_INDEX, 4);
    ParamSnapshot values = FactoryDefaults;
    CheckoutParamValues(values, &h.host.inData());
    // ColorThreshold, Softness, Bias and ColorkeyThreshold were read; the rest keep theirs.
    EXPECT_EQ(values, (ParamSnapshot{3, 3, 3, 0, 255, 255, 255, 3, 0, 1}));
}

// Here the values come from the parameter array that a command receives, with no checkouts. The
// expected snapshot lists ids 1, 2, 7, 3, the colour of 4, then 5 and 6.
TEST(ReadParamValues, TakesTheArraysValues) {
    RenderHost h;
    h.host.setSlider(1, 200);
    h.host.setSlider(2, 1);
    h.host.setSlider(7, 99);
    h.host.setCheckbox(3, true);
    h.host.setColor(4, 250, 128, 7);
    h.host.setSlider(5, 255);
    h.host.setCheckbox(6, true);
    ParamSnapshot values = FactoryDefaults;
    ReadParamValues(values, h.host.paramArray());
    EXPECT_EQ(values, (ParamSnapshot{200, 1, 99, 1, 250, 128, 7, 255, 1, 1}));
}

// ---- smart render -----------------------------------------------------------------------

struct SmartCase {
    // The depth creates the worlds, and the format is the one whose kernel must have run on them.
    effect::PixelDepth depth;
    PF_PixelFormat format;
};

void PrintTo(const SmartCase& c, std::ostream* os) { *os << effect::BitsPerChannel(c.depth) << "-bit"; }

class SmartRender : public ::testing::TestWithParam<SmartCase> {};

TEST_P(SmartRender, DispatchesByTheInputsPixelFormat) {
    RenderHost h;
    // The row size fits 14 float pixels plus 8 bytes, 232 in all. It stays the same at 8 bits,
    // where only 56 bytes of it hold pixels, so the render has to step by the given row size.
    World input(GetParam().depth, 14, 9, 14 * 16 + 8);
    World output(GetParam().depth, 14, 9);
    DrawStaircase(input);
    const std::vector<uint8_t> before = input.bytes();
    ASSERT_EQ(h.host.smartRender(input, output), PF_Err_NONE);
    // The reference is made from the input after the render, which is sound only because the input
    // is also checked to be unchanged.
    EXPECT_EQ(output.pixelBytes(), KernelOutput(h.host, input, GetParam().format, KeyMode::None, FactoryDefaults));
    // The staircase has an edge to smooth, so output equal to the input would mean that no kernel
    // did its work.
    EXPECT_NE(output.pixelBytes(), input.pixelBytes());
    EXPECT_EQ(input.bytes(), before);
    const auto world2 = h.host.suiteCount("PF World Suite", 2);
    // The suite is taken once per frame, for the pixel format, and not again for other work.
    EXPECT_EQ(world2.acquired, 1);
    EXPECT_EQ(world2.released, 1);
    EXPECT_TRUE(h.host.allSuitesReleased());
    EXPECT_EQ(h.host.checkedOutLayers(), 0);
    EXPECT_EQ(h.host.preRenderDeletions(), 1);
    EXPECT_EQ(h.host.liveHandles(), 0);
    EXPECT_EQ(h.host.lockedHandles(), 0);
    EXPECT_EQ(h.host.liveWorlds(), 0);
    EXPECT_EQ(h.host.badCalls(), 0) << ::testing::PrintToString(h.host.misuseLog());
}

INSTANTIATE_TEST_SUITE_P(Depths, SmartRender,
                         ::testing::Values(SmartCase{effect::PixelDepth::Bits8, PF_PixelFormat_ARGB32},
                                           SmartCase{effect::PixelDepth::Bits16, PF_PixelFormat_ARGB64},
                                           SmartCase{effect::PixelDepth::Float32, PF_PixelFormat_ARGB128}));

// Invert is an integer rather than a bool because the parameter can hold other numbers than 0 and
// 1.
struct KeyCase {
    bool enable;
    A_long invert;
    KeyMode mode;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << "enable " << c.enable << ", invert " << c.invert; }

class SmartRenderKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(SmartRenderKey, EnableAndInvertChooseTheKernel) {
    RenderHost h;
    const ParamIndexTable& index = kGroupedLayout;
    h.host.setCheckbox(3, GetParam().enable);
    // Written straight into the parameter, so that a value such as 5 reaches the effect as it is.
    h.host.params()[index.ColorkeyInvert].u.bd.value = GetParam().invert;
    // This is the dark colour of the staircase, so the key has pixels to match and the three modes
    // have something to differ on.
    h.host.setColor(4, 20, 40, 60);
    World input(effect::PixelDepth::Float32, 12, 10);
    World output(effect::PixelDepth::Float32, 12, 10);
    DrawStaircase(input);
    ASSERT_EQ(h.host.smartRender(input, output), PF_Err_NONE);
    const ParamSnapshot values{10, FactoryDefaults.Softness, 0, GetParam().enable ? 1 : 0, 20, 40, 60,
                               0,  GetParam().invert,        1};
    EXPECT_EQ(output.pixelBytes(), KernelOutput(h.host, input, PF_PixelFormat_ARGB128, GetParam().mode, values));
}

// Enable comes first: with it off, invert changes nothing. With it on, any nonzero invert must
// count, which the 5 stands in for; a comparison with 1 would pick the wrong kernel.
INSTANTIATE_TEST_SUITE_P(Modes, SmartRenderKey,
                         ::testing::Values(KeyCase{false, 0, KeyMode::None}, KeyCase{false, 1, KeyMode::None},
                                           KeyCase{true, 0, KeyMode::Key}, KeyCase{true, 5, KeyMode::Inverted}));

// The suite is asked for after the input was checked out, so the failure path has to check the
// layer in as well as report the error.
TEST(SmartRenderFailures, ARefusedWorldSuiteLeavesAMessageAndChecksTheInputIn) {
    RenderHost h;
    h.host.refuseSuite("PF World Suite", 2);
    World input(effect::PixelDepth::Bits8, 8, 8);
    World output(effect::PixelDepth::Bits8, 8, 8);
    DrawStaircase(input);
    EXPECT_EQ(h.host.smartRender(input, output), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_STREQ(h.host.outData().return_msg, "Couldn't load suite.");
    EXPECT_TRUE(h.host.outData().out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE);
    EXPECT_EQ(h.host.checkedOutLayers(), 0);
    // The output world still holds its initial zero bytes, so nothing was drawn before the
    // failure.
    EXPECT_EQ(output.pixelBytes(), std::vector<uint8_t>(output.pixelBytes().size(), 0));
    EXPECT_TRUE(h.host.allSuitesReleased());
    EXPECT_EQ(h.host.liveHandles(), 0);
}

struct RenderFault {
    hostsim::Callback which;
    PF_Err code;
};

void PrintTo(const RenderFault& c, std::ostream* os) { *os << "callback " << static_cast<int>(c.which); }

class SmartRenderFault : public ::testing::TestWithParam<RenderFault> {};

// Each row breaks one callback on its first call, and the code of that callback must be the
// frame's result, whatever the cleanup afterwards returns.
TEST_P(SmartRenderFault, TheFirstErrorWinsAndNothingStaysCheckedOut) {
    RenderHost h;
    World input(effect::PixelDepth::Bits8, 8, 8);
    World output(effect::PixelDepth::Bits8, 8, 8);
    DrawStaircase(input);
    h.host.failCallback(GetParam().which, GetParam().code);
    EXPECT_EQ(h.host.smartRender(input, output), GetParam().code);
    // The bool serves as a count: 1 when the check-in itself is what fails, since the host then
    // still has the layer as checked out, and 0 for the other callbacks.
    EXPECT_EQ(h.host.checkedOutLayers(), GetParam().which == hostsim::Callback::CheckinLayerPixels);
    EXPECT_TRUE(h.host.allSuitesReleased());
    EXPECT_EQ(h.host.liveHandles(), 0);
    EXPECT_EQ(h.host.badCalls(), 0) << ::testing::PrintToString(h.host.misuseLog());
}

// The codes all differ, so a result shows which callback it came from. WorldCopy is in the list
// because an ordinary render with the key off goes through the host's copy too.
INSTANTIATE_TEST_SUITE_P(Callbacks, SmartRenderFault,
                         ::testing::Values(RenderFault{hostsim::Callback::CheckoutLayerPixels, 0x501},
                                           RenderFault{hostsim::Callback::CheckoutOutput, 0x502},
                                           RenderFault{hostsim::Callback::GetPixelFormat, 0x503},
                                           RenderFault{hostsim::Callback::WorldCopy, 0x504},
                                           RenderFault{hostsim::Callback::CheckinLayerPixels, 0x505}));

TEST(SmartRenderFailures, WithoutPreRenderDataNothingIsDrawn) {
    RenderHost h;
    PF_SmartRenderInput input{};
    // The callbacks are null pointers, so the effect has to notice the missing pre-render data
    // before it calls any of them.
    PF_SmartRenderCallbacks callbacks{};
    PF_SmartRenderExtra extra{&input, &callbacks};
    EXPECT_EQ(h.host.call(PF_Cmd_SMART_RENDER, nullptr, nullptr, &extra), PF_Err_NONE);
    EXPECT_TRUE(h.host.allSuitesReleased());
}

// The lock comes before any checkout or suite for the worlds, so a failure leaves nothing to hand
// back. It is not an error, and the host still deletes the handle afterwards.
TEST(SmartRenderFailures, AnUnlockablePreRenderHandleDrawsNothing) {
    RenderHost h;
    h.host.failHandleLock(1);  // pre-render's lock works, render's fails
    World input(effect::PixelDepth::Bits8, 8, 8);
    World output(effect::PixelDepth::Bits8, 8, 8);
    DrawStaircase(input);
    EXPECT_EQ(h.host.smartRender(input, output), PF_Err_NONE);
    EXPECT_EQ(output.pixelBytes(), std::vector<uint8_t>(output.pixelBytes().size(), 0));
    EXPECT_EQ(h.host.checkedOutLayers(), 0);
    EXPECT_EQ(h.host.suiteCount("PF World Suite", 2).acquired, 0);
    EXPECT_EQ(h.host.liveHandles(), 0);
}

// The extra data is the same as in the test without pre-render data, which ends without an error.
// The error here shows that the basic suite is looked at first.
TEST(SmartRenderFailures, AMissingBasicSuiteIs516) {
    RenderHost h;
    PF_SmartRenderInput input{};
    PF_SmartRenderCallbacks callbacks{};
    PF_SmartRenderExtra extra{&input, &callbacks};
    h.host.setBasicSuiteNull(true);
    EXPECT_EQ(h.host.call(PF_Cmd_SMART_RENDER, nullptr, nullptr, &extra), PF_Err_BAD_CALLBACK_PARAM);
}

}  // namespace
}  // namespace lunsen
