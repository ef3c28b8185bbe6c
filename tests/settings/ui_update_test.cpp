// UpdateColorKeyUI: the key controls are greyed out while the key is off, and
// without the group a separator sets them apart. ParamIndex is process-wide,
// so a test that needs the other layout than the one already published skips
// (ctest runs each test in a process of its own).
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "settings/param_index.h"
#include "settings_test_support.h"

namespace lunsen {
namespace {

using testing::HostWithIni;
using Updates = std::vector<std::pair<int, PF_ParamUIFlags>>;

// GTEST_SKIP returns from the enclosing function, so this has to stand directly in a test body and
// before paramsSetup, which can publish a layout. A null ParamIndex means that none is published
// yet, and the test goes on.
#define REQUIRE_LAYOUT(layout)                     \
    if (ParamIndex() && *ParamIndex() != (layout)) \
    GTEST_SKIP() << "this process already uses the other parameter layout"

TEST(UpdateColorKeyUI, KeyOffGreysOutTheKeyControls) {
    REQUIRE_LAYOUT(kGroupedLayout);
    HostWithIni h;
    ASSERT_EQ(h.host.paramsSetup(), PF_Err_NONE);
    // Clearing the record after setup leaves only the updates that the next call causes.
    h.host.uiUpdates().clear();
    EXPECT_EQ(h.host.updateParamsUI(), PF_Err_NONE);
    // Each pair is a parameter position and its new flags; 0x20 is the disabled bit.
    EXPECT_EQ(h.host.uiUpdates(), (Updates{{6, 0x20}, {7, 0x20}, {8, 0x20}}));
    // The enable checkbox itself is never disabled.
    EXPECT_EQ(h.host.params()[5].ui_flags, 0);
}

TEST(UpdateColorKeyUI, KeyOnEnablesThemAgainKeepingOtherFlags) {
    REQUIRE_LAYOUT(kGroupedLayout);
    HostWithIni h;
    ASSERT_EQ(h.host.paramsSetup(), PF_Err_NONE);
    ASSERT_EQ(h.host.updateParamsUI(), PF_Err_NONE);
    // A foreign flag on one control shows that only the disabled bit is changed: 0x10000 stays
    // when the key goes on and becomes 0x10020 when it goes off.
    h.host.params()[7].ui_flags |= 0x10000;
    h.host.setCheckbox(3, true);
    h.host.uiUpdates().clear();
    // The checkbox is set by its id, 3, but the change is reported by its position, 5 in the
    // grouped layout.
    EXPECT_EQ(h.host.userChangedParam(5), PF_Err_NONE);
    EXPECT_EQ(h.host.uiUpdates(), (Updates{{6, 0}, {7, 0x10000}, {8, 0}}));
    h.host.setCheckbox(3, false);
    h.host.uiUpdates().clear();
    EXPECT_EQ(h.host.userChangedParam(5), PF_Err_NONE);
    EXPECT_EQ(h.host.uiUpdates(), (Updates{{6, 0x20}, {7, 0x10020}, {8, 0x20}}));
}

TEST(UpdateColorKeyUI, WithoutTheGroupTheSeparatorIsAddedOnce) {
    REQUIRE_LAYOUT(kUngroupedLayout);
    HostWithIni h;
    // The stored grouping has to be in place before paramsSetup, which picks the layout from it.
    h.writeIni("[ui]\nColorkeyGroup=0\n");
    ASSERT_EQ(h.host.paramsSetup(), PF_Err_NONE);
    h.host.uiUpdates().clear();
    EXPECT_EQ(h.host.updateParamsUI(), PF_Err_NONE);
    // Without the group each control sits one position lower. The separator bit 0x10 goes on the
    // enable checkbox at 4. The second update below no longer lists position 4, since that flag is
    // already set.
    EXPECT_EQ(h.host.uiUpdates(), (Updates{{4, 0x10}, {5, 0x20}, {6, 0x20}, {7, 0x20}}));
    h.host.setCheckbox(3, true);
    h.host.uiUpdates().clear();
    EXPECT_EQ(h.host.userChangedParam(4), PF_Err_NONE);
    EXPECT_EQ(h.host.uiUpdates(), (Updates{{5, 0}, {6, 0}, {7, 0}}));
}

TEST(UpdateColorKeyUI, GroupedLayoutGetsNoSeparator) {
    REQUIRE_LAYOUT(kGroupedLayout);
    HostWithIni h;
    ASSERT_EQ(h.host.paramsSetup(), PF_Err_NONE);
    h.host.uiUpdates().clear();
    ASSERT_EQ(h.host.updateParamsUI(), PF_Err_NONE);
    // Position 5 is the enable checkbox in this layout, the control that would carry the
    // separator.
    for (const auto& [position, flags] : h.host.uiUpdates()) EXPECT_NE(position, 5);
}

// The version is that of the parameter suite expected for the host level, not a host version.
struct SuiteCase {
    int major, minor;
    A_long version;
};

void PrintTo(const SuiteCase& c, std::ostream* os) { *os << c.major << '.' << c.minor; }

class ParamUtilsVersion : public ::testing::TestWithParam<SuiteCase> {};

TEST_P(ParamUtilsVersion, FollowsTheHostLevel) {
    REQUIRE_LAYOUT(kGroupedLayout);
    HostWithIni h;
    ASSERT_EQ(h.host.paramsSetup(), PF_Err_NONE);
    h.host.setVersion(GetParam().major, GetParam().minor);
    EXPECT_EQ(h.host.updateParamsUI(), PF_Err_NONE);
    const auto count = h.host.suiteCount("PF Param Utils Suite", GetParam().version);
    EXPECT_EQ(count.acquired, 1);
    EXPECT_EQ(count.released, 1);
    // A total of one rules out trying one suite version and falling back to the other.
    EXPECT_EQ(h.host.totalAcquires(), 1);
}

// The rule is not one rising threshold: 12.15 gets suite version 3, while the higher 13.1 still
// gets 2. Each major version has its own boundary, at 12.15 and at 13.2.
INSTANTIATE_TEST_SUITE_P(Hosts, ParamUtilsVersion,
                         ::testing::Values(SuiteCase{13, 2, 3}, SuiteCase{13, 5, 3}, SuiteCase{14, 0, 3},
                                           SuiteCase{12, 15, 3}, SuiteCase{13, 1, 2}, SuiteCase{12, 14, 2},
                                           SuiteCase{12, 11, 2}, SuiteCase{11, 0, 2}));

TEST(UpdateColorKeyUI, ARefusedSuiteEndsWith516) {
    REQUIRE_LAYOUT(kGroupedLayout);
    HostWithIni h;
    ASSERT_EQ(h.host.paramsSetup(), PF_Err_NONE);
    // Version 3 is the one the simulated host's default level asks for. Its refusal must end the
    // call before any control is updated, with no fallback to version 2.
    h.host.refuseSuite("PF Param Utils Suite", 3);
    h.host.uiUpdates().clear();
    EXPECT_EQ(h.host.updateParamsUI(), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_TRUE(h.host.uiUpdates().empty());
    EXPECT_TRUE(h.host.allSuitesReleased());
}

TEST(UpdateColorKeyUI, FailedRedrawsAreNotConsulted) {
    REQUIRE_LAYOUT(kGroupedLayout);
    HostWithIni h;
    ASSERT_EQ(h.host.paramsSetup(), PF_Err_NONE);
    h.host.failCallback(hostsim::Callback::UpdateParamUI, PF_Err_INTERNAL_STRUCT_DAMAGED);
    h.host.uiUpdates().clear();
    EXPECT_EQ(h.host.updateParamsUI(), PF_Err_NONE);
    // All three key controls are still attempted, so the first failed update neither stops the
    // loop nor reaches the returned error.
    EXPECT_EQ(h.host.uiUpdates().size(), 3u);
}

}  // namespace
}  // namespace lunsen
