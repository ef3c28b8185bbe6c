// Fault injection: suites refused or half-refused, handles failing after n
// calls, any callback failing with a chosen code, and the null basic suite.
#include <gtest/gtest.h>

#include "suite_access.h"

namespace {

using hostsim::Callback;
using hostsim::Host;
using hostsim::World;
using hostsim_test::Acquire;
using hostsim_test::NoopEntry;
using lunsen::effect::PixelDepth;

// Checks the simulated host's fault switches by calling its suites and callbacks the way a plug-in
// would. Suites, handles and the null basic suite have tests of their own, while a table of small
// invoke functions puts the other callbacks through one shared test: a success, the injected code,
// and success again after clearFaults. Callbacks that exist only during a smart render are called
// from SmartEffect, which hands their result to the test through thread-local variables.
TEST(Faults, RefusedSuiteGivesErrorAndNull) {
    Host host(NoopEntry);
    host.refuseSuite(kPFHandleSuite, 2);
    SPErr err = kSPNoError;
    EXPECT_EQ(Acquire<void>(host.inData(), kPFHandleSuite, 2, &err), nullptr);
    EXPECT_NE(err, kSPNoError);
    EXPECT_NE(Acquire<void>(host.inData(), kPFANSISuite, 1, &err), nullptr) << "only that suite";
    host.clearFaults();
    EXPECT_NE(Acquire<void>(host.inData(), kPFHandleSuite, 2, &err), nullptr);
}

TEST(Faults, ErrorButPointerHandsOutTheTableAndCountsIt) {
    Host host(NoopEntry);
    host.errorButPointer(kPFWorldSuite, 2);
    SPErr err = kSPNoError;
    EXPECT_NE(Acquire<void>(host.inData(), kPFWorldSuite, 2, &err), nullptr);
    EXPECT_NE(err, kSPNoError);
    // The acquire counts although it reported an error, so a plug-in that ignores the pointer
    // shows up as not having released the suite.
    EXPECT_EQ(host.suiteCount(kPFWorldSuite, 2).acquired, 1);
}

TEST(Faults, NullBasicSuite) {
    Host host(NoopEntry);
    host.setBasicSuiteNull(true);
    EXPECT_EQ(host.inData().pica_basicP, nullptr);
    host.setBasicSuiteNull(false);
    EXPECT_NE(host.inData().pica_basicP, nullptr);
    // clearFaults must bring the basic suite back too, not just the suite, handle and callback
    // faults.
    host.setBasicSuiteNull(true);
    host.clearFaults();
    EXPECT_NE(host.inData().pica_basicP, nullptr);
}

TEST(Faults, HandleNewAndLockFailFromTheNPlusFirstCall) {
    Host host(NoopEntry);
    auto* utils = host.inData().utils;
    // The argument is the number of calls that still succeed: with 2, the third and every later
    // call returns null until the fault is cleared.
    host.failHandleNew(2);
    PF_Handle a = utils->host_new_handle(4);
    PF_Handle b = utils->host_new_handle(4);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(utils->host_new_handle(4), nullptr);
    EXPECT_EQ(utils->host_new_handle(4), nullptr);
    // Only handles really created are counted, not the two failed attempts.
    EXPECT_EQ(host.handleAllocations(), 2);

    host.failHandleLock(0);
    // a came from a successful allocation, so the null is the work of the lock fault. The failed
    // attempt must not count as a lock either.
    EXPECT_EQ(utils->host_lock_handle(a), nullptr);
    EXPECT_EQ(host.lockedHandles(), 0);
    host.clearFaults();
    EXPECT_NE(utils->host_lock_handle(a), nullptr);
    EXPECT_NE(utils->host_new_handle(4), nullptr);
}

// Each fault that takes effect is counted once, and only those: a suite
// without a fault, calls before the n-th and a cleared fault count nothing.
TEST(Faults, EachFaultThatTookEffectIsCounted) {
    Host host(NoopEntry);
    auto* utils = host.inData().utils;
    host.refuseSuite(kPFHandleSuite, 2);
    host.errorButPointer(kPFWorldSuite, 2);
    host.failHandleNew(1);
    // Four faults are armed here, and arming alone counts nothing; the counter moves when a call
    // runs into one.
    host.failCallback(Callback::AnsiSprintf, 1234);
    EXPECT_NE(Acquire<void>(host.inData(), kPFANSISuite, 1), nullptr);
    // A suite the host does not know also gives null, but no fault was set for it, so the count
    // stays at 0.
    EXPECT_EQ(Acquire<void>(host.inData(), "no such suite", 1), nullptr);
    EXPECT_EQ(host.faultsTaken(), 0);
    EXPECT_EQ(Acquire<void>(host.inData(), kPFHandleSuite, 2), nullptr);
    EXPECT_EQ(host.faultsTaken(), 1);
    EXPECT_NE(Acquire<void>(host.inData(), kPFWorldSuite, 2), nullptr);
    EXPECT_EQ(host.faultsTaken(), 2);
    PF_Handle first = utils->host_new_handle(4);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(host.faultsTaken(), 2);
    EXPECT_EQ(utils->host_new_handle(4), nullptr);
    EXPECT_EQ(host.faultsTaken(), 3);
    char buffer[16];
    EXPECT_LT(utils->ansi.sprintf(buffer, "%d", 5), 0);
    EXPECT_EQ(host.faultsTaken(), 4);
    host.clearFaults();
    // Clearing removes the armed faults but keeps the count, so a test can still read it
    // afterwards.
    EXPECT_EQ(host.faultsTaken(), 4);
    EXPECT_NE(Acquire<void>(host.inData(), kPFHandleSuite, 2), nullptr);
    // sprintf returns the number of characters written, and "5" is one.
    EXPECT_EQ(utils->ansi.sprintf(buffer, "%d", 5), 1);
    EXPECT_EQ(host.faultsTaken(), 4);
}

// One row per callback: how to call it once, as a plug-in would.
struct CallbackCase {
    const char* name;
    Callback which;
    PF_Err (*invoke)(Host& host);
};

PF_Err CallAddParam(Host& host) {
    PF_ParamDef def{};
    def.param_type = PF_Param_SLIDER;
    return host.inData().inter.add_param(host.inData().effect_ref, -1, &def);
}
PF_Err CallCheckoutParam(Host& host) {
    PF_ParamDef def{};
    return host.inData().inter.checkout_param(host.inData().effect_ref, 0, 0, 1, 1, &def);
}
PF_Err CallCheckinParam(Host& host) {
    PF_ParamDef def{};
    // The checkout only gives the check-in something valid to return. Its result is dropped, as
    // the row is about the check-in alone.
    host.inData().inter.checkout_param(host.inData().effect_ref, 0, 0, 1, 1, &def);
    return host.inData().inter.checkin_param(host.inData().effect_ref, &def);
}
PF_Err CallPlatformData(Host& host) {
    void* window = nullptr;
    return host.inData().utils->get_platform_data(host.inData().effect_ref, 0, &window);
}
PF_Err CallPixelData8(Host& host) {
    World w(PixelDepth::Bits8, 1, 1);
    PF_Pixel8* p = nullptr;
    return host.inData().utils->get_pixel_data8(w.def(), nullptr, &p);
}
PF_Err CallPixelData16(Host& host) {
    World w(PixelDepth::Bits16, 1, 1);
    PF_Pixel16* p = nullptr;
    return host.inData().utils->get_pixel_data16(w.def(), nullptr, &p);
}
PF_Err CallCopy(Host& host) {
    World a(PixelDepth::Bits8, 1, 1), b(PixelDepth::Bits8, 1, 1);
    auto* s = Acquire<PF_WorldTransformSuite1>(host.inData(), kPFWorldTransformSuite, 1);
    // Null rectangles stand for the whole world.
    return s->copy(host.inData().effect_ref, a.def(), b.def(), nullptr, nullptr);
}
PF_Err CallNewWorld(Host& host) {
    PF_EffectWorld w{};
    auto* s = Acquire<PF_WorldSuite1>(host.inData(), kPFWorldSuite, 1);
    PF_Err err = s->new_world(host.inData().effect_ref, 1, 1, 0, &w);
    // The world is disposed of when it was made, so calling this several times in one test leaves
    // none behind.
    if (!err) s->dispose_world(host.inData().effect_ref, &w);
    return err;
}
PF_Err CallDisposeWorld(Host& host) {
    PF_EffectWorld w{};
    auto* s = Acquire<PF_WorldSuite1>(host.inData(), kPFWorldSuite, 1);
    // Without a world there is nothing to dispose of, so the error of new_world is returned early.
    if (PF_Err err = s->new_world(host.inData().effect_ref, 1, 1, 0, &w)) return err;
    return s->dispose_world(host.inData().effect_ref, &w);
}
PF_Err CallPixelFormat(Host& host) {
    World w(PixelDepth::Bits8, 1, 1);
    PF_PixelFormat f = 0;
    return Acquire<PF_WorldSuite2>(host.inData(), kPFWorldSuite, 2)->PF_GetPixelFormat(w.def(), &f);
}
PF_Err CallUpdateParamUI(Host& host) {
    PF_ParamDef def = host.params()[0];
    auto* s = Acquire<PF_ParamUtilsSuite3>(host.inData(), kPFParamUtilsSuite, 2);
    return s->PF_UpdateParamUI(host.inData().effect_ref, 0, &def);
}
PF_Err CallIsRenderEngine(Host& host) {
    PF_Boolean b = 0;
    return Acquire<PFAppSuite4>(host.inData(), kPFAppSuite, 6)->PF_IsRenderEngine(&b);
}
PF_Err CallSprintf(Host& host) {
    char buffer[256] = "untouched";
    const int n = host.inData().utils->ansi.sprintf(buffer, "%d", 5);
    // The text put in the buffer beforehand tells two failures apart: -1 when sprintf failed and
    // left it alone, -2 when it failed after writing.
    if (n < 0) return std::string(buffer) == "untouched" ? -1 : -2;
    return PF_Err_NONE;
}

// The smart-render callbacks, each reached from inside a smart render pair.
thread_local Callback smart_target;
// The entry point is a plain function with no way to receive a test object, so the test sets
// smart_target before the render and reads smart_result after it.
thread_local PF_Err smart_result;

// Returns no error even when a callback failed. A failed pre-render could keep the host from
// sending the render command, and the test wants the callback's own code, which goes to
// smart_result instead.
PF_Err SmartEffect(PF_Cmd cmd, PF_InData* in, PF_OutData*, PF_ParamDef**, PF_LayerDef*, void* extra) {
    if (cmd == PF_Cmd_SMART_PRE_RENDER) {
        auto* pre = static_cast<PF_PreRenderExtra*>(extra);
        PF_CheckoutResult result{};
        // The second zero is the checkout id, and the render half uses the same id to get the
        // pixels and to check them in.
        const PF_Err err = pre->cb->checkout_layer(in->effect_ref, 0, 0, &pre->input->output_request, 0, 1, 1, &result);
        if (smart_target == Callback::CheckoutLayer) smart_result = err;
        return PF_Err_NONE;
    }
    if (cmd == PF_Cmd_SMART_RENDER) {
        auto* sr = static_cast<PF_SmartRenderExtra*>(extra);
        PF_EffectWorld* world = nullptr;
        PF_Err err = sr->cb->checkout_layer_pixels(in->effect_ref, 0, &world);
        if (smart_target == Callback::CheckoutLayerPixels) smart_result = err;
        // Each callback is called whatever the one before returned, and err is reused, so the
        // result has to be stored right after the call it belongs to.
        err = sr->cb->checkout_output(in->effect_ref, &world);
        if (smart_target == Callback::CheckoutOutput) smart_result = err;
        err = sr->cb->checkin_layer_pixels(in->effect_ref, 0);
        if (smart_target == Callback::CheckinLayerPixels) smart_result = err;
    }
    return PF_Err_NONE;
}

void PrintTo(const CallbackCase& c, std::ostream* os) { *os << c.name; }

const CallbackCase kCallbackCases[] = {
    {"AddParam", Callback::AddParam, CallAddParam},
    {"CheckoutParam", Callback::CheckoutParam, CallCheckoutParam},
    {"CheckinParam", Callback::CheckinParam, CallCheckinParam},
    {"GetPlatformData", Callback::GetPlatformData, CallPlatformData},
    {"GetPixelData8", Callback::GetPixelData8, CallPixelData8},
    {"GetPixelData16", Callback::GetPixelData16, CallPixelData16},
    {"WorldCopy", Callback::WorldCopy, CallCopy},
    {"NewWorld", Callback::NewWorld, CallNewWorld},
    {"DisposeWorld", Callback::DisposeWorld, CallDisposeWorld},
    {"GetPixelFormat", Callback::GetPixelFormat, CallPixelFormat},
    {"UpdateParamUI", Callback::UpdateParamUI, CallUpdateParamUI},
    {"IsRenderEngine", Callback::IsRenderEngine, CallIsRenderEngine},
};

class CallbackFaults : public testing::TestWithParam<CallbackCase> {};

// The fault is set to let one call through. That first success also proves that the invoke
// function works by itself, so the 1234 afterwards can only come from the fault.
TEST_P(CallbackFaults, FailsWithTheCodeFromTheNPlusFirstCallUntilCleared) {
    Host host(NoopEntry);
    const CallbackCase& c = GetParam();
    host.failCallback(c.which, 1234, 1);
    EXPECT_EQ(c.invoke(host), PF_Err_NONE) << "the first call still succeeds";
    EXPECT_EQ(c.invoke(host), 1234);
    EXPECT_EQ(c.invoke(host), 1234);
    host.clearFaults();
    EXPECT_EQ(c.invoke(host), PF_Err_NONE);
}

// The row's name becomes part of the test's name, so it must be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(EveryCallback, CallbackFaults, testing::ValuesIn(kCallbackCases),
                         [](const testing::TestParamInfo<CallbackCase>& info) { return info.param.name; });

// sprintf is not in the table because it returns a character count, not a PF_Err. Its fault shows
// as a negative number, whatever code was given.
TEST(SprintfFault, LeavesTheBufferUntouched) {
    Host host(NoopEntry);
    host.failCallback(Callback::AnsiSprintf, 1, 0);
    EXPECT_EQ(CallSprintf(host), -1);
    host.clearFaults();
    EXPECT_EQ(CallSprintf(host), PF_Err_NONE);
}

class SmartCallbackFaults : public testing::TestWithParam<Callback> {};

TEST_P(SmartCallbackFaults, FailWithTheCode) {
    smart_target = GetParam();
    // A value no callback is expected to return, so a callback that SmartEffect never reached
    // fails the check instead of passing as success.
    smart_result = 12345;
    Host host(SmartEffect);
    World in(PixelDepth::Bits8, 1, 1), out(PixelDepth::Bits8, 1, 1);
    ASSERT_EQ(host.smartRender(in, out), PF_Err_NONE);
    EXPECT_EQ(smart_result, PF_Err_NONE);
    host.failCallback(GetParam(), 777);
    // The render as a whole still succeeds because SmartEffect keeps the failure to itself; only
    // smart_result carries the 777.
    ASSERT_EQ(host.smartRender(in, out), PF_Err_NONE);
    EXPECT_EQ(smart_result, 777);
}

INSTANTIATE_TEST_SUITE_P(EverySmartCallback, SmartCallbackFaults,
                         testing::Values(Callback::CheckoutLayer, Callback::CheckoutLayerPixels,
                                         Callback::CheckoutOutput, Callback::CheckinLayerPixels));

}  // namespace
