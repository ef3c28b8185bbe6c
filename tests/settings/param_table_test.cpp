// What is derived from the parameter table: the factory values, the value
// fields and the pre-render record's bytes, the checkout order.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/pre_render_record.h"
#include "settings/param_table.h"

namespace lunsen {
namespace {

TEST(ParamTable, FactoryDefaultsAreTheRowsFactoryValues) {
    EXPECT_EQ(FactoryDefaults, (ParamSnapshot{10, 70, 0, 0, 255, 255, 255, 0, 0, 1}));
}

TEST(ParamTable, PreRenderRecordIsTheSnapshotsFirstNineValues) {
    const ParamSnapshot s{11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    const PreRenderRecord record = RecordOf(s);
    int32_t bytes[9];
    std::memcpy(bytes, &record, sizeof bytes);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(bytes[i], 11 + i) << i;

    ParamSnapshot back{};
    back.ColorkeyGroup = 7;
    CopyRecordInto(record, back);
    EXPECT_EQ(back, (ParamSnapshot{11, 12, 13, 14, 15, 16, 17, 18, 19, 7}));
}

TEST(ParamTable, ChecksOutInTheOrderTheHostHasAlwaysSeen) {
    std::vector<A_long> ids;
    for (const ParamRow* row : kCheckoutOrder) ids.push_back(row->id);
    EXPECT_EQ(ids, (std::vector<A_long>{1, 2, 7, 5, 6, 3, 4}));
}

}  // namespace
}  // namespace lunsen
