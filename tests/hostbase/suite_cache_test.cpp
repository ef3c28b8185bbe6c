// The suite cache and its siblings against the simulated host: each suite
// acquired once and released once, releases on every path and in the fixed
// order, and the reporting pair's messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "hostbase/suite_cache.h"
#include "hostsim/hostsim.h"

namespace {

using hostsim::Host;
using lunsen::HostError;
using lunsen::ReportingAcquire;
using lunsen::ReportingRelease;
using lunsen::ScopedSuite;
using lunsen::SuiteCache;

// The simulated host is built around a plug-in entry point. The tests here call the suites
// directly, so an entry that just reports success is enough.
PF_Err Noop(PF_Cmd, PF_InData*, PF_OutData*, PF_ParamDef**, PF_LayerDef*, void*) { return PF_Err_NONE; }

// The order in which a cache gives its suites back, as "name/version".
const std::vector<std::string> kExpectedReleaseOrder = {
    "AEGP Marker Suite/1",
    "AEGP Marker Suite/2",
    "AEGP Layer Suite/8",
    "AEGP Layer Suite/10",
    "AEGP Stream Suite/9",
    "AEGP Stream Suite/8",
    "AEGP Stream Suite/7",
    "AEGP Stream Suite/4",
    "AEGP Dynamic Stream Suite/2",
    "AEGP Dynamic Stream Suite/3",
    "AEGP Dynamic Stream Suite/5",
    "AEGP Keyframe Suite/4",
    "AEGP Keyframe Suite/3",
    "AEGP Keyframe Suite/1",
    "AEGP Comp Suite/9",
    "AEGP Comp Suite/11",
    "AEGP Comp Suite/14",
    "AEGP Comp Suite/15",
    "AEGP Comp Suite/18",
    "AEGP Comp Suite/19",
    "AEGP Canvas Suite/10",
    "AEGP Canvas Suite/11",
    "AEGP Camera Suite/2",
    "AEGP Register Suite/6",
    "AEGP Item Suite/13",
    "AEGP Item Suite/11",
    "AEGP Item Suite/10",
    "AEGP Item Suite/7",
    "AEGP Item Suite/3",
    "AEGP PF Interface Suite/1",
    "PF Path Query Suite/1",
    "AEGP Memory Suite/1",
    "PF Path Data Suite/1",
    "PF Param Utils Suite/3",
    "PF AE App Suite/6",
    "PF AE Adv App Suite/2",
    "AEGP Light Suite/1",
    "AEGP Light Suite/2",
    "AEGP Effect Suite/1",
    "AEGP Effect Suite/2",
    "AEGP Effect Suite/3",
    "AEGP Layer Mask Suite/5",
    "AEGP Mask Outline Suite/2",
    "AEGP Mask Outline Suite/3",
    "AEGP Mask Outline Suite/5",
    "AEGP Command Suite/1",
    "AEGP Utility Suite/7",
    "AEGP Render Suite/1",
    "AEGP Render Suite/2",
    "AEGP Render Suite/3",
    "PF ANSI Suite/1",
    "PF Handle Suite/2",
    "PF Fill Matte Suite/2",
    "PF World Transform Suite/1",
    "AEGP QueryXform Suite/4",
    "AEGP Composite Suite/4",
    "PF World Suite/1",
    "AEGP IO In Suite/5",
    "AEGP IO Out Suite/7",
    "AEGP Render Queue Suite/1",
    "AEGP Render Queue Item Suite/3",
    "AEGP Output Module Suite/4",
    "AEGP File Import Manager Suite/3",
    "PF Sampling8 Suite/1",
    "PF Sampling16 Suite/1",
    "PF Iterate8 Suite/1",
    "PF iterate16 Suite/1",
    "PF iterateFloat Suite/1",
    "AEGP Collection Suite/2",
    "AEGP Text Document Suite/1",
    "AEGP Sound Data Suite/1",
    "AEGP Text Layer Suite/1",
    "AEGP Artisan Util Suite/1",
    "AEGP World Suite/2",
    "AEGP World Suite/3",
    "AEGP Render Options Suite/1",
    "AEGP Tracker Suite/1",
    "AEGP Tracker Utility Suite/1",
    "AE Plugin Helper Suite2/2",
    "AEGP Layer Suite/11",
    "AEGP Layer Suite/12",
    "AEGP Layer Suite/13",
    "PF AE Adv Item Suite/1",
    "AEGP Layer Suite/5",
    "AEGP Layer Mask Suite/2",
    "AEGP Layer Mask Suite/6",
    "AEGP Layer Mask Suite/7",
    "AEGP Comp Suite/4",
    "AEGP Collection Suite/1",
    "PF AE Adv App Suite/1",
    "AEGP Utility Suite/3",
    "AEGP Render Options Suite/2",
    "AEGP Proj Suite/8",
    "AEGP Proj Suite/9",
    "AEGP Footage Suite/11",
    "AEGP Render Queue Item Suite/4",
    "AEGP Utility Suite/10",
    "AEGP Persistent Data Suite/3",
    "PF Color Settings Suite/3",
    "PF Color Settings Suite/1",
    "PF ColorParamSuite/1",
    "PF SamplingFloat Suite/1",
    "AEGP Utility Suite/11",
    "PF Effect Custom UI Suite/1",
    "PF Effect Custom UI Overlay Theme Suite/1",
    "DRAWBOT Draw Suite/1",
    "DRAWBOT Supplier Suite/1",
    "DRAWBOT Surface Suite/1",
    "DRAWBOT Path Suite/1",
    "SP Suites Suite/2",
};

// The code a call throws as a HostError; 0 when it throws nothing.
template <class Call>
PF_Err ThrownCode(Call call) {
    // Only HostError is caught, so another exception type would escape and fail the test. A cache
    // created inside the call is already destroyed when the code is returned, which lets the tests
    // check its releases right afterwards.
    try {
        call();
    } catch (const HostError& e) {
        return e.code;
    }
    // Since 0 means that nothing was thrown, a comparison with 516 proves both the throw and its
    // code.
    return 0;
}

// The constructor itself must throw, as no suite is asked for in the lambda.
TEST(SuiteCache, NullBasicSuiteThrows516BeforeTouchingAnything) {
    Host host(Noop);
    host.setBasicSuiteNull(true);
    EXPECT_EQ(ThrownCode([&] { SuiteCache cache(&host.inData()); }), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_TRUE(host.requestLog().empty());
}

TEST(SuiteCache, AsksTheHostOnceAndReleasesOnce) {
    Host host(Noop);
    {
        SuiteCache cache(&host.inData());
        // The version constant has the value 2 here, which is why the counts below are read for
        // version 2.
        const void* first = cache.Get(kPFHandleSuite, kPFHandleSuiteVersion1);
        EXPECT_NE(first, nullptr);
        EXPECT_EQ(cache.Get(kPFHandleSuite, kPFHandleSuiteVersion1), first);
        // The typed form of Get must share the entry of the untyped one: same pointer and no
        // further request.
        EXPECT_EQ(cache.Get<PF_HandleSuite1>(kPFHandleSuite, kPFHandleSuiteVersion1), first);
        EXPECT_EQ(host.suiteCount(kPFHandleSuite, 2).acquired, 1);
        EXPECT_EQ(host.suiteCount(kPFHandleSuite, 2).released, 0) << "held until the command ends";
    }
    // The closing brace has run the cache's destructor. The acquire count must still be 1, and the
    // release count has gone from 0 to 1.
    EXPECT_EQ(host.suiteCount(kPFHandleSuite, 2).acquired, 1);
    EXPECT_EQ(host.suiteCount(kPFHandleSuite, 2).released, 1);
    // Three calls to Get, one request: the last two were answered from the cache.
    EXPECT_EQ(host.requestLog().size(), 1u);
}

TEST(SuiteCache, ARefusedSecondSuiteThrows516AndTheFirstIsStillReleased) {
    Host host(Noop);
    // Only version 1 of the world suite is refused, so the handle suite before it is acquired
    // normally and there is something to give back.
    host.refuseSuite(kPFWorldSuite, 1);
    const PF_Err code = ThrownCode([&] {
        SuiteCache cache(&host.inData());
        cache.Get(kPFHandleSuite, 2);
        cache.Get(kPFWorldSuite, 1);
        // Reached only if the second Get returns. The exception normally skips it and destroys the
        // cache on the way out.
        ADD_FAILURE() << "the refused suite did not throw";
    });
    EXPECT_EQ(code, PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(host.suiteCount(kPFHandleSuite, 2).released, 1);
    // The refused suite was never held, so releasing it would leave the host with more releases
    // than acquires.
    EXPECT_EQ(host.suiteCount(kPFWorldSuite, 1).released, 0);
    EXPECT_TRUE(host.allSuitesReleased());
}

// The cache needs both a pointer and a result without error. ReportingAcquire, tested further
// down, goes by the pointer alone, so the two must not be merged without keeping this difference.
TEST(SuiteCache, AnErrorWithAPointerStillCountsAsRefused) {
    Host host(Noop);
    host.errorButPointer(kPFANSISuite, 1);
    EXPECT_EQ(ThrownCode([&] {
                  SuiteCache cache(&host.inData());
                  cache.Get(kPFANSISuite, 1);
              }),
              PF_Err_BAD_CALLBACK_PARAM);
}

// The release list has the world suite in version 1 but not in version 2. Get checks the list
// before it calls the host, so that a suite without a place in the release order is never
// acquired.
TEST(SuiteCache, AnySuiteOutsideItsListIsRefusedWithoutAskingTheHost) {
    Host host(Noop);
    EXPECT_EQ(ThrownCode([&] {
                  SuiteCache cache(&host.inData());
                  cache.Get(kPFWorldSuite, 2);
              }),
              PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_TRUE(host.requestLog().empty());
}

// The exception comes from the code that uses the cache, not from the cache. Its destructor must
// release both suites while the stack unwinds, before EXPECT_THROW catches the error.
TEST(SuiteCache, ReleasesOnExceptionUnwinding) {
    Host host(Noop);
    EXPECT_THROW(
        {
            SuiteCache cache(&host.inData());
            cache.Get(kPFANSISuite, 1);
            cache.Get(kPFWorldTransformSuite, 1);
            throw std::runtime_error("handler failed");
        },
        std::runtime_error);
    EXPECT_EQ(host.suiteCount(kPFANSISuite, 1).released, 1);
    EXPECT_EQ(host.suiteCount(kPFWorldTransformSuite, 1).released, 1);
    EXPECT_TRUE(host.allSuitesReleased());
}

// The destructor must skip entries that were never acquired instead of releasing the whole list.
TEST(SuiteCache, NothingRequestedNothingReleased) {
    Host host(Noop);
    { SuiteCache cache(&host.inData()); }
    EXPECT_TRUE(host.requestLog().empty());
    EXPECT_TRUE(host.releaseLog().empty());
}

// The position in the list decides, neither the order of the calls nor its reverse. The world
// suite is asked for first and released last, because the other five stand before it in the list.
TEST(SuiteCache, ReleasesThePluginsSuitesInListOrderWhateverTheAcquireOrder) {
    Host host(Noop);
    {
        SuiteCache cache(&host.inData());
        cache.Get(kPFWorldSuite, 1);
        cache.Get(kPFANSISuite, 1);
        cache.Get(kPFAppSuite, 6);
        cache.Get(kPFWorldTransformSuite, 1);
        cache.Get(kPFHandleSuite, 2);
        cache.Get(kPFParamUtilsSuite, 3);
    }
    EXPECT_EQ(host.releaseLog(),
              (std::vector<std::string>{"PF Param Utils Suite/3", "PF AE App Suite/6", "PF ANSI Suite/1",
                                        "PF Handle Suite/2", "PF World Transform Suite/1", "PF World Suite/1"}));
}

TEST(SuiteCache, HoldsAllOneHundredTenEntriesAndReleasesThemInTheFixedOrder) {
    // The sizes are asserted first, so a list that has grown or shrunk stops the test here instead
    // of giving a long mismatch below. A new suite needs an entry in both lists and a new count in
    // both lines.
    ASSERT_EQ(kExpectedReleaseOrder.size(), 110u);
    ASSERT_EQ(lunsen::kSuiteReleaseOrder.size(), 110u);
    Host host(Noop);
    // Makes the host answer for whatever name and version the list holds, so that each entry can
    // be acquired.
    host.acceptAnySuite(true);
    {
        SuiteCache cache(&host.inData());
        // Ask in reverse order, each twice.
        for (auto it = lunsen::kSuiteReleaseOrder.rbegin(); it != lunsen::kSuiteReleaseOrder.rend(); ++it) {
            // Asking in reverse makes the acquire order the opposite of the expected release
            // order, so a cache that released in the order of its calls would fail.
            cache.Get(it->name, it->version);
            // The repeat must be served from the cache: 220 calls to Get may lead to only 110
            // acquires.
            cache.Get(it->name, it->version);
        }
    }
    EXPECT_EQ(host.totalAcquires(), 110);
    // The expected order is written out in this file and not taken from kSuiteReleaseOrder, so
    // moving an entry in that table by accident shows up here.
    EXPECT_EQ(host.releaseLog(), kExpectedReleaseOrder);
    EXPECT_TRUE(host.allSuitesReleased());
}

TEST(ScopedSuite, AcquiresOnCreationAndReleasesOnceOnDestruction) {
    Host host(Noop);
    {
        // The constructor acquires the suite, with no separate call. It takes the basic suite
        // pointer directly, unlike SuiteCache, which takes the whole PF_InData.
        ScopedSuite suite(host.inData().pica_basicP, kPFParamUtilsSuite, 3);
        EXPECT_NE(suite.get<PF_ParamUtilsSuite3>(), nullptr);
        // The object keeps name and version, the pair that identifies a suite to the host when it
        // is released.
        EXPECT_EQ(suite.name, "PF Param Utils Suite");
        EXPECT_EQ(suite.version, 3);
        EXPECT_EQ(host.suiteCount(kPFParamUtilsSuite, 3).acquired, 1);
        EXPECT_EQ(host.suiteCount(kPFParamUtilsSuite, 3).released, 0);
    }
    EXPECT_EQ(host.suiteCount(kPFParamUtilsSuite, 3).released, 1);
    EXPECT_EQ(host.releaseLog().size(), 1u);
}

// Three ways to fail: no pointer, a pointer with an error, and no basic suite. A constructor that
// throws leaves no object behind, so no destructor runs and the release log stays empty
// throughout.
TEST(ScopedSuite, ARefusedSuiteThrows516AndReleasesNothing) {
    Host host(Noop);
    host.refuseSuite(kPFParamUtilsSuite, 2);
    EXPECT_EQ(ThrownCode([&] { ScopedSuite suite(host.inData().pica_basicP, kPFParamUtilsSuite, 2); }),
              PF_Err_BAD_CALLBACK_PARAM);
    // Without this the refusal would still be in force, and the second case might fail for the
    // first one's reason.
    host.clearFaults();
    host.errorButPointer(kPFParamUtilsSuite, 2);
    EXPECT_EQ(ThrownCode([&] { ScopedSuite suite(host.inData().pica_basicP, kPFParamUtilsSuite, 2); }),
              PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(ThrownCode([&] { ScopedSuite suite(nullptr, kPFParamUtilsSuite, 2); }), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_TRUE(host.releaseLog().empty());
}

TEST(ReportingAcquire, SucceedsWhenTheHostGivesAPointerEvenWithAnError) {
    Host host(Noop);
    // The host returns an error code and a usable table together. ReportingAcquire must go by the
    // pointer and return no error.
    host.errorButPointer(kPFWorldSuite, 2);
    // A flag set beforehand shows that success leaves the plug-in's own flags alone.
    host.outData().out_flags = 0x20;
    const void* suite = nullptr;
    EXPECT_EQ(ReportingAcquire(&host.inData(), &host.outData(), kPFWorldSuite, 2, &suite), PF_Err_NONE);
    EXPECT_NE(suite, nullptr);
    EXPECT_EQ(host.outData().out_flags, 0x20);
    EXPECT_EQ(host.outData().return_msg[0], '\0');
    // A suite got this way counts as acquired and has to be released like any other.
    EXPECT_EQ(ReportingRelease(&host.inData(), &host.outData(), kPFWorldSuite, 2), PF_Err_NONE);
    EXPECT_EQ(host.suiteCount(kPFWorldSuite, 2).released, 1);
}

TEST(ReportingAcquire, ANullPointerFailsWith516AndLeavesTheMessage) {
    Host host(Noop);
    host.refuseSuite(kPFWorldSuite, 2);
    host.outData().out_flags = 0x20;
    // Starts as a non-null address, so the null check below proves that the failed call cleared
    // the pointer.
    const void* suite = &host;
    EXPECT_EQ(ReportingAcquire(&host.inData(), &host.outData(), kPFWorldSuite, 2, &suite), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(suite, nullptr);
    // The display flag is added with a bitwise or: 0x20 from before the call must survive next to
    // it.
    EXPECT_EQ(host.outData().out_flags, 0x20 | PF_OutFlag_DISPLAY_ERROR_MESSAGE);
    EXPECT_STREQ(host.outData().return_msg, "Couldn't load suite.");
}

TEST(ReportingAcquire, NoBasicSuiteFailsWith516AndLeavesTheMessage) {
    Host host(Noop);
    host.setBasicSuiteNull(true);
    const void* suite = nullptr;
    EXPECT_EQ(ReportingAcquire(&host.inData(), &host.outData(), kPFWorldSuite, 2, &suite), PF_Err_BAD_CALLBACK_PARAM);
    // No flag was set beforehand, so the display flag must be the only one.
    EXPECT_EQ(host.outData().out_flags, PF_OutFlag_DISPLAY_ERROR_MESSAGE);
    EXPECT_STREQ(host.outData().return_msg, "Couldn't load suite.");
}

// Same code and flag as a failed acquire, but with its own message, so the user can tell which
// half of the pair failed.
TEST(ReportingRelease, NoBasicSuiteFailsWith516AndLeavesTheMessage) {
    Host host(Noop);
    host.setBasicSuiteNull(true);
    EXPECT_EQ(ReportingRelease(&host.inData(), &host.outData(), kPFWorldSuite, 2), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(host.outData().out_flags, PF_OutFlag_DISPLAY_ERROR_MESSAGE);
    EXPECT_STREQ(host.outData().return_msg, "Couldn't release suite.");
}

// Once there is a basic suite, the result is PF_Err_NONE whatever the host says. Callers therefore
// can't use it to detect an unbalanced release.
TEST(ReportingRelease, DoesNotConsultTheHostsAnswer) {
    Host host(Noop);
    // Released without an acquire: the host answers with an error.
    EXPECT_EQ(ReportingRelease(&host.inData(), &host.outData(), kPFWorldSuite, 2), PF_Err_NONE);
    // The host's error must not raise the display flag either.
    EXPECT_EQ(host.outData().out_flags, 0);
}

}  // namespace
