// HostLevel and IsLegacyAfterEffects over the host versions that matter.
#include <gtest/gtest.h>

#include <sstream>

#include "hostbase/host_version.h"

namespace {

// Only the application id and the version are filled in, and the rest stays zero. A function under
// test that began to read another field would find 0 or null here. Both numbers are narrowed to
// A_short, so they must fit in 16 bits.
PF_InData InData(A_long appl_id, int major, int minor) {
    PF_InData in{};
    in.appl_id = appl_id;
    in.version = PF_SpecVersion{static_cast<A_short>(major), static_cast<A_short>(minor)};
    return in;
}

struct LevelCase {
    int major, minor;
    // A rank for the version, not the version itself: 12.11 has 10 and 13.2 has 60.
    A_long level;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LevelCase. A failing row then prints as 12.14.
void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.major << "." << c.minor; }

class HostLevelTable : public testing::TestWithParam<LevelCase> {};

// Both applications must give the same level, so only the version may count. Levels don't simply
// rise with the version: 12.14 gives 40, 12.15 gives 9999 and 13.0 gives 50 again.
TEST_P(HostLevelTable, OrdersHostGenerations) {
    const LevelCase& c = GetParam();
    for (const A_long appl : {PF_APPL_ID_AFTER_EFFECTS, PF_APPL_ID_PREMIERE}) {
        const PF_InData in = InData(appl, c.major, c.minor);
        EXPECT_EQ(lunsen::HostLevel(&in), c.level) << c.major << "." << c.minor;
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, HostLevelTable,
                         testing::Values(LevelCase{13, 2, 60}, LevelCase{13, 1, 55}, LevelCase{13, 0, 50},
                                         LevelCase{12, 14, 40}, LevelCase{12, 13, 30}, LevelCase{12, 12, 30},
                                         LevelCase{12, 11, 10}, LevelCase{12, 10, 0}, LevelCase{12, 5, 0},
                                         LevelCase{12, 0, 0}, LevelCase{11, 0, 0}, LevelCase{11, 99, 0},
                                         LevelCase{0, 0, 0}, LevelCase{12, 15, 9999}, LevelCase{12, 200, 9999},
                                         LevelCase{13, 3, 9999}, LevelCase{13, 28, 9999}, LevelCase{14, 0, 9999},
                                         LevelCase{100, 2, 9999}),
                         [](const testing::TestParamInfo<LevelCase>& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // be unique, so 12.14 becomes v12_14 and no version may be listed
                             // twice.
                             std::ostringstream name;
                             name << "v" << info.param.major << "_" << info.param.minor;
                             return name.str();
                         });

struct LegacyCase {
    A_long appl;
    int major, minor;
    bool legacy;
};

// The limit lies between 12.11 and 12.12. The row 11.40 shows that the major number decides first,
// since its minor number is above 11.
TEST(IsLegacyAfterEffects, OnlyAfterEffectsUpTo12_11) {
    const LegacyCase cases[] = {
        {PF_APPL_ID_AFTER_EFFECTS, 12, 11, true},
        {PF_APPL_ID_AFTER_EFFECTS, 12, 0, true},
        {PF_APPL_ID_AFTER_EFFECTS, 11, 40, true},
        {PF_APPL_ID_AFTER_EFFECTS, 9, 0, true},
        {PF_APPL_ID_AFTER_EFFECTS, 12, 12, false},
        {PF_APPL_ID_AFTER_EFFECTS, 13, 0, false},
        {PF_APPL_ID_AFTER_EFFECTS, 13, 2, false},
        {PF_APPL_ID_PREMIERE, 12, 11, false},
        {PF_APPL_ID_PREMIERE, 9, 0, false},
        {PF_APPL_ID_PREMIERE, 13, 2, false},
        {0x12345678, 11, 0, false},
    };
    for (const LegacyCase& c : cases) {
        const PF_InData in = InData(c.appl, c.major, c.minor);
        EXPECT_EQ(lunsen::IsLegacyAfterEffects(&in), c.legacy)
            << std::hex << c.appl << std::dec << " " << c.major << "." << c.minor;
    }
}

}  // namespace
