// The basic suite: which suites are served, how acquires and releases are
// counted and logged, and the answers of the small suites.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "suite_access.h"

namespace {

using hostsim::Host;
using hostsim_test::Acquire;
using hostsim_test::NoopEntry;
using hostsim_test::Release;

struct ServedSuite {
    const char* name;
    A_long version;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter, so a
// failing case shows its name and version. It must stay in the same namespace as ServedSuite.
void PrintTo(const ServedSuite& s, std::ostream* os) { *os << s.name << "/" << s.version; }

class ServedSuites : public testing::TestWithParam<ServedSuite> {};

TEST_P(ServedSuites, AcquireAndReleaseAreCountedOnce) {
    Host host(NoopEntry);
    // Starts at a value other than kSPNoError, so the check below proves that the result was
    // written.
    SPErr err = -1;
    const void* suite = Acquire<void>(host.inData(), GetParam().name, GetParam().version, &err);
    EXPECT_EQ(err, kSPNoError);
    EXPECT_NE(suite, nullptr);
    EXPECT_EQ(host.suiteCount(GetParam().name, GetParam().version).acquired, 1);
    EXPECT_FALSE(host.allSuitesReleased());
    Release(host.inData(), GetParam().name, GetParam().version);
    EXPECT_EQ(host.suiteCount(GetParam().name, GetParam().version).released, 1);
    EXPECT_TRUE(host.allSuitesReleased());
    // The logs name a suite as name, slash, version, for example "PF World Suite/1".
    const std::string key = std::string(GetParam().name) + "/" + std::to_string(GetParam().version);
    EXPECT_EQ(host.acquireLog(), std::vector<std::string>{key});
    EXPECT_EQ(host.releaseLog(), std::vector<std::string>{key});
}

INSTANTIATE_TEST_SUITE_P(EverySuiteThePluginUses, ServedSuites,
                         testing::Values(ServedSuite{kPFANSISuite, 1}, ServedSuite{kPFHandleSuite, 2},
                                         ServedSuite{kPFWorldTransformSuite, 1}, ServedSuite{kPFWorldSuite, 1},
                                         ServedSuite{kPFWorldSuite, 2}, ServedSuite{kPFParamUtilsSuite, 2},
                                         ServedSuite{kPFParamUtilsSuite, 3}, ServedSuite{kPFAppSuite, 6}));

TEST(BasicSuite, OtherSuitesAndVersionsAreRefused) {
    Host host(NoopEntry);
    // The first two names are served under other versions, so a match on the name alone must not
    // be enough.
    for (const ServedSuite s : {ServedSuite{kPFHandleSuite, 1}, ServedSuite{kPFWorldSuite, 3},
                                ServedSuite{"AEGP Marker Suite", 1}, ServedSuite{"", 0}}) {
        SPErr err = kSPNoError;
        EXPECT_EQ(Acquire<void>(host.inData(), s.name, s.version, &err), nullptr) << s.name;
        EXPECT_EQ(err, hostsim::kSuiteRefusedError) << s.name;
    }
    // Refused requests do not count as acquires, yet requestLog() keeps all four. With nothing
    // acquired, there is nothing left to release.
    EXPECT_EQ(host.totalAcquires(), 0);
    EXPECT_EQ(host.requestLog().size(), 4u);
    EXPECT_TRUE(host.allSuitesReleased());
}

TEST(BasicSuite, AcceptAnySuiteServesEveryName) {
    Host host(NoopEntry);
    host.acceptAnySuite(true);
    // This name is refused in the test above; only the switch makes the difference.
    EXPECT_NE(Acquire<void>(host.inData(), "AEGP Marker Suite", 1), nullptr);
    EXPECT_NE(Acquire<void>(host.inData(), kPFHandleSuite, 2), nullptr);
    EXPECT_EQ(host.totalAcquires(), 2);
}

TEST(BasicSuite, LogsKeepTheOrderOfCalls) {
    Host host(NoopEntry);
    Acquire<void>(host.inData(), kPFWorldSuite, 1);
    Acquire<void>(host.inData(), kPFANSISuite, 1);
    Acquire<void>(host.inData(), kPFWorldSuite, 1);
    Release(host.inData(), kPFANSISuite, 1);
    Release(host.inData(), kPFWorldSuite, 1);
    EXPECT_EQ(host.acquireLog(), (std::vector<std::string>{"PF World Suite/1", "PF ANSI Suite/1", "PF World Suite/1"}));
    EXPECT_EQ(host.releaseLog(), (std::vector<std::string>{"PF ANSI Suite/1", "PF World Suite/1"}));
    // The world suite was acquired twice and released once. That single open acquire keeps
    // allSuitesReleased() false, although the ANSI suite is balanced.
    EXPECT_EQ(host.suiteCount(kPFWorldSuite, 1).acquired, 2);
    EXPECT_FALSE(host.allSuitesReleased());
    EXPECT_EQ(host.totalAcquires(), 3);
}

TEST(BasicSuite, ReleaseWithoutAcquireIsAMisuse) {
    Host host(NoopEntry);
    Release(host.inData(), kPFHandleSuite, 2);
    // The release is still counted, giving 1 released against 0 acquired. The check for balance
    // therefore fails in this direction too.
    EXPECT_EQ(host.suiteCount(kPFHandleSuite, 2).released, 1);
    EXPECT_FALSE(host.allSuitesReleased());
    EXPECT_EQ(host.badCalls(), 1);
}

TEST(AnsiSuite, SprintfIsBoundedToTheHostMessageBuffer) {
    Host host(NoopEntry);
    auto* ansi = Acquire<PF_ANSICallbacksSuite1>(host.inData(), kPFANSISuite, 1);
    // Larger than the 256 bytes the host may write, so the 'x' bytes behind them reveal an
    // overrun.
    char buffer[300];
    std::memset(buffer, 'x', sizeof buffer);
    const std::string long_text(400, 'a');
    const int n = ansi->sprintf(buffer, "%s", long_text.c_str());
    // The result is the number of characters stored, 256 less the terminator. The C library's
    // snprintf would return the untruncated length, 400.
    EXPECT_EQ(n, 255);
    EXPECT_EQ(std::strlen(buffer), 255u);
    EXPECT_EQ(buffer[255], '\0');
    EXPECT_EQ(buffer[256], 'x') << "nothing past the 256-byte buffer is written";

    EXPECT_EQ(ansi->sprintf(buffer, "%d.%d.%d", 1, 0, 9), 5);
    EXPECT_STREQ(buffer, "1.0.9");
    char name[32];
    // Like the C function, it returns the destination pointer.
    EXPECT_EQ(ansi->strcpy(name, "Softness"), name);
    EXPECT_STREQ(name, "Softness");
    // The utils table and the suite must offer the same function, so the limit tested above
    // applies to both routes.
    EXPECT_EQ(host.inData().utils->ansi.sprintf, ansi->sprintf);
}

TEST(AppSuite, RenderEngineQueryAnswersTheSetting) {
    Host host(NoopEntry);
    // The number in the type's name is not the version to ask for: PFAppSuite4 is acquired as
    // version 6.
    auto* app = Acquire<PFAppSuite4>(host.inData(), kPFAppSuite, 6);
    // 7 is neither of the two answers, so a callback that wrote nothing would be caught.
    PF_Boolean answer = 7;
    EXPECT_EQ(app->PF_IsRenderEngine(&answer), PF_Err_NONE);
    EXPECT_EQ(answer, 0);
    // The suite is not acquired again after the change, so the callback has to read the setting at
    // the time of each call.
    host.setRenderEngine(true);
    EXPECT_EQ(app->PF_IsRenderEngine(&answer), PF_Err_NONE);
    EXPECT_EQ(answer, 1);
}

}  // namespace
