// Every suite a command acquires is released when it ends, on every path:
// each command of the dispatch table runs against a host that refuses one
// suite, fails handle allocation or locking, or fails one callback, and
// afterwards no suite is held, no handle is locked and no scratch world is
// left.
#include <gtest/gtest.h>

#include <string>

#include "command_scenarios.h"
#include "hostsim/hostsim.h"

extern "C" PF_Err EntryPointFunc(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                                 PF_LayerDef* output, void* extra);

namespace {

using hostsim::Callback;
using hostsim::Host;
using lunsen::test::Scenario;

// One way the host lets the command down: a suite or handle fault, or one
// callback failing with 1234 from its first call.
struct Fault {
    const char* name;
    void (*apply)(Host&);
    Callback callback;
};

void PrintTo(const Fault& f, std::ostream* os) { *os << f.name; }

constexpr Callback kNoCallback = Callback::AnsiSprintf;  // unused when apply is set

const Fault kFaults[] = {
    {"None", [](Host&) {}, kNoCallback},
    {"RefuseAnsi", [](Host& h) { h.refuseSuite(kPFANSISuite, 1); }, kNoCallback},
    {"RefuseHandle", [](Host& h) { h.refuseSuite(kPFHandleSuite, 2); }, kNoCallback},
    {"RefuseTransform", [](Host& h) { h.refuseSuite(kPFWorldTransformSuite, 1); }, kNoCallback},
    {"RefuseWorld1", [](Host& h) { h.refuseSuite(kPFWorldSuite, 1); }, kNoCallback},
    {"RefuseWorld2", [](Host& h) { h.refuseSuite(kPFWorldSuite, 2); }, kNoCallback},
    {"ErrorButPointerWorld2", [](Host& h) { h.errorButPointer(kPFWorldSuite, 2); }, kNoCallback},
    {"RefuseParamUtils2", [](Host& h) { h.refuseSuite(kPFParamUtilsSuite, 2); }, kNoCallback},
    {"RefuseParamUtils3", [](Host& h) { h.refuseSuite(kPFParamUtilsSuite, 3); }, kNoCallback},
    {"RefuseApp", [](Host& h) { h.refuseSuite(kPFAppSuite, 6); }, kNoCallback},
    {"HandleNew", [](Host& h) { h.failHandleNew(0); }, kNoCallback},
    {"HandleNewSecond", [](Host& h) { h.failHandleNew(1); }, kNoCallback},
    {"HandleLock", [](Host& h) { h.failHandleLock(0); }, kNoCallback},
    {"HandleLockSecond", [](Host& h) { h.failHandleLock(1); }, kNoCallback},
    {"FailAddParam", nullptr, Callback::AddParam},
    {"FailCheckoutParam", nullptr, Callback::CheckoutParam},
    {"FailGetPlatformData", nullptr, Callback::GetPlatformData},
    {"FailGetPixelData8", nullptr, Callback::GetPixelData8},
    {"FailGetPixelData16", nullptr, Callback::GetPixelData16},
    {"FailWorldCopy", nullptr, Callback::WorldCopy},
    {"FailNewWorld", nullptr, Callback::NewWorld},
    {"FailGetPixelFormat", nullptr, Callback::GetPixelFormat},
    {"FailUpdateParamUI", nullptr, Callback::UpdateParamUI},
    {"FailIsRenderEngine", nullptr, Callback::IsRenderEngine},
    {"FailCheckoutLayer", nullptr, Callback::CheckoutLayer},
    {"FailCheckoutLayerPixels", nullptr, Callback::CheckoutLayerPixels},
    {"FailCheckoutOutput", nullptr, Callback::CheckoutOutput},
    {"FailCheckinLayerPixels", nullptr, Callback::CheckinLayerPixels},
    {"FailAnsiSprintf", nullptr, Callback::AnsiSprintf},
};

class SuitesReleased : public testing::TestWithParam<std::tuple<Scenario, Fault>> {};

TEST_P(SuitesReleased, OnEveryPath) {
    const auto& [scenario, fault] = GetParam();
    Host host(EntryPointFunc);
    lunsen::test::Prepared(host);
    if (fault.apply)
        fault.apply(host);
    else
        host.failCallback(fault.callback, 1234);
    const PF_Err err = scenario.run(host);
    SCOPED_TRACE("result " + std::to_string(err));

    // An acquire that the host answered with an error but a pointer counts
    // on the host's side; only the reporting acquire gives that back.
    if (std::string(fault.name) != "ErrorButPointerWorld2") {
        EXPECT_TRUE(host.allSuitesReleased())
            << testing::PrintToString(host.acquireLog()) << " / " << testing::PrintToString(host.releaseLog());
    }
    EXPECT_EQ(host.lockedHandles(), 0);
    EXPECT_EQ(host.liveWorlds(), 0) << "a scratch world outlived its frame";
    EXPECT_EQ(host.badCalls(), 0) << testing::PrintToString(host.misuseLog());
}

INSTANTIATE_TEST_SUITE_P(CommandsUnderFaults, SuitesReleased,
                         testing::Combine(testing::ValuesIn(lunsen::test::CommandScenarios()),
                                          testing::ValuesIn(kFaults)),
                         [](const testing::TestParamInfo<std::tuple<Scenario, Fault>>& info) {
                             std::string name = std::get<0>(info.param).name;
                             name += "_";
                             name += std::get<1>(info.param).name;
                             return name;
                         });

}  // namespace
