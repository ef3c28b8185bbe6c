// PF_Cmd_PARAMS_SETUP as the host receives it: positions, ids, types, flags,
// names, ranges and defaults, with and without the colour-key group.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "settings/strings.h"
#include "settings_test_support.h"

namespace lunsen {
namespace {

using testing::HostWithIni;

// Each test runs parameter setup on a simulated host with its own settings folder and examines
// what the host received. The expected rows list the added parameters in order, while the host
// keeps its layer at position 0, so row i is position i + 1. Without the group its start and end
// rows go, and the parameters from the key checkbox on move down one, so the index a test reads
// depends on the grouping in its INI file. Two further tests make setup fail and check what it
// leaves behind.
struct Expected {
    A_long id;
    PF_ParamType type;
    int32_t label;  // string id of the name
    PF_ParamFlags flags;
};

const std::vector<Expected> kGrouped = {
    {1, PF_Param_SLIDER, 2, 0x20},
    {2, PF_Param_SLIDER, 3, 0x20},
    {7, PF_Param_SLIDER, 11, 0x20},
    {1000, PF_Param_GROUP_START, 7, 0x00},
    {3, PF_Param_CHECKBOX, 4, 0x60},
    {4, PF_Param_COLOR, 6, 0x20},
    {5, PF_Param_SLIDER, 8, 0x20},
    {6, PF_Param_CHECKBOX, 9, 0x20},
    // The shared definition record still carries the invert checkbox's name.
    {1001, PF_Param_GROUP_END, 9, 0x20},
};

const std::vector<Expected> kUngrouped = {
    {1, PF_Param_SLIDER, 2, 0x20},   {2, PF_Param_SLIDER, 3, 0x20}, {7, PF_Param_SLIDER, 11, 0x20},
    {3, PF_Param_CHECKBOX, 4, 0x60}, {4, PF_Param_COLOR, 6, 0x20},  {5, PF_Param_SLIDER, 8, 0x20},
    {6, PF_Param_CHECKBOX, 9, 0x20},
};

void ExpectLayout(hostsim::Host& host, const std::vector<Expected>& layout) {
    const std::vector<PF_ParamDef>& params = host.params();
    // A failed assertion leaves only this helper, not the calling test, but it keeps the loop from
    // reading past the host's list. The extra one is the layer: nine rows make ten parameters.
    ASSERT_EQ(params.size(), layout.size() + 1);
    EXPECT_EQ(host.outData().num_params, static_cast<A_long>(layout.size() + 1));
    EXPECT_EQ(params[0].param_type, PF_Param_LAYER);
    for (size_t i = 0; i < layout.size(); ++i) {
        const PF_ParamDef& p = params[i + 1];
        SCOPED_TRACE("position " + std::to_string(i + 1));
        EXPECT_EQ(p.uu.id, layout[i].id);
        EXPECT_EQ(p.param_type, layout[i].type);
        EXPECT_STREQ(p.name, GetString(layout[i].label));
        EXPECT_EQ(p.flags, layout[i].flags);
        EXPECT_EQ(p.ui_flags, 0);
    }
}

TEST(ParamsSetup, FactoryDefaultsGiveTenParametersWithTheGroup) {
    HostWithIni h;
    ASSERT_EQ(h.host.paramsSetup(), PF_Err_NONE);
    ExpectLayout(h.host, kGrouped);
}

TEST(ParamsSetup, StoredGroupingOffGivesEightParameters) {
    HostWithIni h;
    h.writeIni("[ui]\r\nColorkeyGroup=0\r\n");
    ASSERT_EQ(h.host.paramsSetup(), PF_Err_NONE);
    ExpectLayout(h.host, kUngrouped);
}

// One value is expected both as current value and as default, and the slider's travel must equal
// its valid range.
void ExpectSlider(const PF_ParamDef& p, A_long min, A_long max, A_long value) {
    SCOPED_TRACE("slider id " + std::to_string(p.uu.id));
    EXPECT_EQ(p.u.sd.value, value);
    EXPECT_EQ(p.u.sd.dephault, value);
    EXPECT_EQ(p.u.sd.valid_min, min);
    EXPECT_EQ(p.u.sd.slider_min, min);
    EXPECT_EQ(p.u.sd.valid_max, max);
    EXPECT_EQ(p.u.sd.slider_max, max);
    EXPECT_EQ(p.u.sd.value_str[0], 0);
    EXPECT_EQ(p.u.sd.value_desc[0], 0);
}

TEST(ParamsSetup, RangesAndFactoryValues) {
    HostWithIni h;
    ASSERT_EQ(h.host.paramsSetup(), PF_Err_NONE);
    const std::vector<PF_ParamDef>& p = h.host.params();
    ExpectSlider(p[1], 1, 255, 10);
    ExpectSlider(p[2], 0, 100, 70);
    ExpectSlider(p[3], 0, 100, 0);
    // Position 4 is the group's start here, so the key checkbox is at 5.
    EXPECT_EQ(p[5].u.bd.value, 0);
    EXPECT_EQ(p[5].u.bd.dephault, 0);
    // Compares addresses, not text: the parameter must point at the very string that GetString
    // returns.
    EXPECT_EQ(p[5].u.bd.u.nameptr, GetString(5));
    const PF_Pixel white{255, 255, 255, 255};
    EXPECT_EQ(std::memcmp(&p[6].u.cd.value, &white, 4), 0);
    EXPECT_EQ(std::memcmp(&p[6].u.cd.dephault, &white, 4), 0);
    ExpectSlider(p[7], 0, 255, 0);
    EXPECT_EQ(p[8].u.bd.value, 0);
    EXPECT_EQ(p[8].u.bd.u.nameptr, GetString(10));
}

TEST(ParamsSetup, StoredDefaultsInsideTheRangesAreSent) {
    // The ranges' ends are values like any other; stored values outside the
    // ranges are in stored_defaults_range_test.cpp.
    HostWithIni h;
    // All of these but KeycolorB differ from the factory values, so a setup that ignored the file
    // would fail the checks below.
    h.writeIni(
        "[defaults]\nColorThreshold=1\nSoftness=100\nBias=33\nColorkeyEnable=1\nKeycolorR=0\n"
        "KeycolorG=20\nKeycolorB=255\nColorkeyThreshold=255\nColorkeyInvert=1\n[ui]\n"
        "ColorkeyGroup=0\n");
    ASSERT_EQ(h.host.paramsSetup(), PF_Err_NONE);
    const std::vector<PF_ParamDef>& p = h.host.params();
    // Seven parameters and the layer. Stopping on another size keeps the fixed indexes up to 7 in
    // bounds.
    ASSERT_EQ(p.size(), 8u);
    ExpectSlider(p[1], 1, 255, 1);
    ExpectSlider(p[2], 0, 100, 100);
    ExpectSlider(p[3], 0, 100, 33);
    EXPECT_EQ(p[4].u.bd.value, 1);
    EXPECT_EQ(p[4].u.bd.dephault, 1);
    // Alpha comes first and is 255 though the file stores none; then red 0, green 20 and blue 255.
    const PF_Pixel key{255, 0, 20, 255};
    EXPECT_EQ(std::memcmp(&p[5].u.cd.value, &key, 4), 0);
    EXPECT_EQ(std::memcmp(&p[5].u.cd.dephault, &key, 4), 0);
    ExpectSlider(p[6], 0, 255, 255);
    EXPECT_EQ(p[7].u.bd.value, 1);
    EXPECT_EQ(p[7].u.bd.dephault, 1);
}

TEST(ParamsSetup, StopsAtTheFirstRefusedParameter) {
    HostWithIni h;
    // Three additions succeed and the fourth, the group's start, is refused.
    h.host.failCallback(hostsim::Callback::AddParam, PF_Err_OUT_OF_MEMORY, 3);
    // A value setup would not write itself, so finding it afterwards shows that a failed setup
    // leaves the count alone.
    h.host.outData().num_params = -1;
    EXPECT_EQ(h.host.call(PF_Cmd_PARAMS_SETUP), PF_Err_OUT_OF_MEMORY);
    EXPECT_EQ(h.host.params().size(), 4u);  // the layer and the three sliders
    EXPECT_EQ(h.host.outData().num_params, -1);
}

TEST(ParamsSetup, NeedsTheBasicSuite) {
    HostWithIni h;
    h.host.setBasicSuiteNull(true);
    EXPECT_EQ(h.host.paramsSetup(), PF_Err_BAD_CALLBACK_PARAM);
    // Only the layer is there: setup gave up before adding anything.
    EXPECT_EQ(h.host.params().size(), 1u);
}

TEST(ParamsSetup, AcquiresNoSuite) {
    HostWithIni h;
    ASSERT_EQ(h.host.paramsSetup(), PF_Err_NONE);
    // Setup refuses a null basic suite, yet acquires nothing when it has one.
    EXPECT_EQ(h.host.totalAcquires(), 0);
    EXPECT_EQ(h.host.badCalls(), 0) << ::testing::PrintToString(h.host.misuseLog());
}

}  // namespace
}  // namespace lunsen
