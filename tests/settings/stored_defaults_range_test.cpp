// Stored defaults against their controls' ranges: a value the control
// accepts is registered at parameter setup, any other is not used and the
// factory value stands; and the report the renderer reads says which.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "settings/stored_defaults.h"
#include "settings_test_support.h"

namespace lunsen {
namespace {

using testing::HostWithIni;

// The control a stored value sets; kGroup is the grouping of the key controls.
enum class Control { kSlider, kCheckbox, kRed, kGreen, kBlue, kGroup };

struct RangeCase {
    const char* section;
    const char* key;
    const char* stored;  // the text in the file
    Control control;
    A_long id;           // the parameter's id (not for kGroup)
    int32_t registered;  // what parameter setup registers (kGroup: 1 grouped, 0 not)
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.key << '=' << c.stored; }

// What parameter setup registered for the control of `c`.
int32_t Registered(hostsim::Host& host, const RangeCase& c) {
    if (c.control == Control::kGroup) return host.paramIndexById(1000) >= 0 ? 1 : 0;
    const PF_ParamDef& def = host.params()[static_cast<size_t>(host.paramIndexById(c.id))];
    switch (c.control) {
    case Control::kSlider: EXPECT_EQ(def.u.sd.value, def.u.sd.dephault); return def.u.sd.dephault;
    case Control::kCheckbox: EXPECT_EQ(def.u.bd.value, def.u.bd.dephault); return def.u.bd.dephault;
    case Control::kRed: EXPECT_EQ(def.u.cd.value.red, def.u.cd.dephault.red); return def.u.cd.dephault.red;
    case Control::kGreen: EXPECT_EQ(def.u.cd.value.green, def.u.cd.dephault.green); return def.u.cd.dephault.green;
    case Control::kBlue: EXPECT_EQ(def.u.cd.value.blue, def.u.cd.dephault.blue); return def.u.cd.dephault.blue;
    case Control::kGroup: break;
    }
    return -1;
}

class StoredRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(StoredRange, OnlyAValueTheControlAcceptsIsRegistered) {
    const RangeCase& c = GetParam();
    HostWithIni h;
    h.writeIni(std::string("[") + c.section + "]\n" + c.key + "=" + c.stored + "\n");
    ASSERT_EQ(h.host.globalSetup(), PF_Err_NONE);
    ASSERT_EQ(h.host.paramsSetup(), PF_Err_NONE);
    EXPECT_EQ(Registered(h.host, c), c.registered);
}

constexpr Control kSlider = Control::kSlider, kCheckbox = Control::kCheckbox, kGroup = Control::kGroup;

// Each control's range ends are used; one past them, and far outside, the
// factory value stands (threshold 10, softness 70, bias 0, key off, key
// colour white, key threshold 0, invert off, grouped).
INSTANTIATE_TEST_SUITE_P(Controls, StoredRange,
                         ::testing::Values(RangeCase{"defaults", "ColorThreshold", "1", kSlider, 1, 1},
                                           RangeCase{"defaults", "ColorThreshold", "255", kSlider, 1, 255},
                                           RangeCase{"defaults", "ColorThreshold", "0", kSlider, 1, 10},
                                           RangeCase{"defaults", "ColorThreshold", "256", kSlider, 1, 10},
                                           RangeCase{"defaults", "Softness", "0", kSlider, 2, 0},
                                           RangeCase{"defaults", "Softness", "100", kSlider, 2, 100},
                                           RangeCase{"defaults", "Softness", "-1", kSlider, 2, 70},
                                           RangeCase{"defaults", "Softness", "101", kSlider, 2, 70},
                                           RangeCase{"defaults", "Softness", "500", kSlider, 2, 70},
                                           RangeCase{"defaults", "Softness", "-7", kSlider, 2, 70},
                                           // Read as the INI semantics read it (hexadecimal, quotes), then checked.
                                           RangeCase{"defaults", "Softness", "0x64", kSlider, 2, 100},
                                           RangeCase{"defaults", "Softness", "0x65", kSlider, 2, 70},
                                           RangeCase{"defaults", "Softness", "\"200\"", kSlider, 2, 70},
                                           RangeCase{"defaults", "Bias", "100", kSlider, 7, 100},
                                           RangeCase{"defaults", "Bias", "-1", kSlider, 7, 0},
                                           RangeCase{"defaults", "Bias", "101", kSlider, 7, 0},
                                           RangeCase{"defaults", "ColorkeyThreshold", "255", kSlider, 5, 255},
                                           RangeCase{"defaults", "ColorkeyThreshold", "-1", kSlider, 5, 0},
                                           RangeCase{"defaults", "ColorkeyThreshold", "256", kSlider, 5, 0},
                                           RangeCase{"defaults", "ColorkeyEnable", "1", kCheckbox, 3, 1},
                                           RangeCase{"defaults", "ColorkeyEnable", "2", kCheckbox, 3, 0},
                                           RangeCase{"defaults", "ColorkeyEnable", "-1", kCheckbox, 3, 0},
                                           // Its lowest byte is 1: once it turned the key on.
                                           RangeCase{"defaults", "ColorkeyEnable", "257", kCheckbox, 3, 0},
                                           RangeCase{"defaults", "ColorkeyInvert", "1", kCheckbox, 6, 1},
                                           RangeCase{"defaults", "ColorkeyInvert", "2", kCheckbox, 6, 0},
                                           RangeCase{"defaults", "ColorkeyInvert", "-1", kCheckbox, 6, 0},
                                           RangeCase{"defaults", "KeycolorR", "0", Control::kRed, 4, 0},
                                           RangeCase{"defaults", "KeycolorR", "-1", Control::kRed, 4, 255},
                                           // Its lowest byte is 0: once a black key.
                                           RangeCase{"defaults", "KeycolorR", "256", Control::kRed, 4, 255},
                                           RangeCase{"defaults", "KeycolorG", "1", Control::kGreen, 4, 1},
                                           RangeCase{"defaults", "KeycolorG", "300", Control::kGreen, 4, 255},
                                           RangeCase{"defaults", "KeycolorB", "254", Control::kBlue, 4, 254},
                                           RangeCase{"defaults", "KeycolorB", "-255", Control::kBlue, 4, 255},
                                           RangeCase{"ui", "ColorkeyGroup", "0", kGroup, 0, 0},
                                           RangeCase{"ui", "ColorkeyGroup", "2", kGroup, 0, 1},
                                           RangeCase{"ui", "ColorkeyGroup", "-1", kGroup, 0, 1},
                                           RangeCase{"ui", "ColorkeyGroup", "5", kGroup, 0, 1}));

TEST(StoredValues, SayWhatWasReadAndWhetherItIsUsed) {
    HostWithIni h;
    h.writeIni("[defaults]\nSoftness=500\nBias=40\n[ui]\nColorkeyGroup=-1\n");
    const std::vector<StoredValue> values = ReadStoredValues(h.iniPath(), FactoryDefaults, false);
    ASSERT_EQ(values.size(), 10u);
    struct Seen {
        std::string key;
        int32_t value, low, high;
        bool used;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    for (const StoredValue& v : values) seen.push_back({v.key, v.value, v.validMin, v.validMax, v.used()});
    // Missing keys read as their defaults, the factory values.
    EXPECT_EQ(seen, (std::vector<Seen>{{"ColorThreshold", 10, 1, 255, true},
                                       {"Softness", 500, 0, 100, false},
                                       {"Bias", 40, 0, 100, true},
                                       {"ColorkeyEnable", 0, 0, 1, true},
                                       {"KeycolorR", 255, 0, 255, true},
                                       {"KeycolorG", 255, 0, 255, true},
                                       {"KeycolorB", 255, 0, 255, true},
                                       {"ColorkeyThreshold", 0, 0, 255, true},
                                       {"ColorkeyInvert", 0, 0, 1, true},
                                       {"ColorkeyGroup", -1, 0, 1, false}}));
    EXPECT_STREQ(values[9].section, "ui");
    // A legacy After Effects reads the grouping alone.
    ASSERT_EQ(ReadStoredValues(h.iniPath(), FactoryDefaults, true).size(), 1u);
    EXPECT_TRUE(ReadStoredValues("", FactoryDefaults, false).empty());
}

}  // namespace
}  // namespace lunsen
