// ParamIndex: the layout found from the array or by checkout, published once.
#include <gtest/gtest.h>

#include <vector>

#include "settings/param_index.h"
#include "settings_test_support.h"

namespace lunsen {
namespace {

using testing::HostWithIni;

// Makes ten zeroed definitions and sets the type at position 4, the one that decides between the
// two layouts. The tests derive the layout from such an array or from a simulated host by
// checkout, then check the table that the whole process shares. That table outlives a test, so
// checks on it must hold whether or not an earlier test filled it. The returned pointers point
// into defs, which must outlive them.
std::vector<PF_ParamDef*> ArrayWithPosition4(PF_ParamType type, std::vector<PF_ParamDef>& defs) {
    defs.assign(10, PF_ParamDef{});
    defs[4].param_type = type;
    std::vector<PF_ParamDef*> array;
    for (PF_ParamDef& d : defs) array.push_back(&d);
    return array;
}

TEST(ParamLayout, Position4DecidesFromTheArray) {
    std::vector<PF_ParamDef> defs;
    EXPECT_EQ(LayoutOfArray(ArrayWithPosition4(PF_Param_CHECKBOX, defs).data()), kUngroupedLayout);
    EXPECT_EQ(LayoutOfArray(ArrayWithPosition4(PF_Param_GROUP_START, defs).data()), kGroupedLayout);
    // Neither layout has a slider at position 4; of the types tried here, only the checkbox means
    // ungrouped.
    EXPECT_EQ(LayoutOfArray(ArrayWithPosition4(PF_Param_SLIDER, defs).data()), kGroupedLayout);
}

TEST(ParamLayout, TheTwoLayouts) {
    // -1 marks what a layout lacks, here the group's start and end. Without the start, the entries
    // after it move down one place, the first of them from 5 to 4.
    EXPECT_EQ(kUngroupedLayout, (ParamIndexTable{1, 2, 3, -1, 4, 5, 6, 7, -1}));
    EXPECT_EQ(kGroupedLayout, (ParamIndexTable{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(ParamIndexTable{}, (ParamIndexTable{-1, -1, -1, -1, -1, -1, -1, -1, -1}));
}

TEST(ParamLayout, ByCheckoutOfPosition4AtTheCurrentTime) {
    for (bool grouped : {true, false}) {
        HostWithIni h;
        if (!grouped) h.writeIni("[ui]\nColorkeyGroup=0\n");
        ASSERT_EQ(h.host.paramsSetup(), PF_Err_NONE);
        h.host.setTime(120, 4, 24);
        const ParamIndexTable* layout = LayoutByCheckout(&h.host.inData());
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(*layout, grouped ? kGroupedLayout : kUngroupedLayout);
        const auto log = h.host.paramCheckoutLog();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].index, 4);
        EXPECT_EQ(log[0].whatTime, 120);
        EXPECT_EQ(log[0].timeStep, 4);
        EXPECT_EQ(log[0].timeScale, 24u);
        EXPECT_EQ(h.host.paramCheckins(), h.host.paramCheckouts());
    }
}

TEST(ParamLayout, AFailedCheckoutLeavesTheLayoutUnknown) {
    HostWithIni h;
    ASSERT_EQ(h.host.paramsSetup(), PF_Err_NONE);
    h.host.failCallback(hostsim::Callback::CheckoutParam, PF_Err_INVALID_INDEX);
    EXPECT_EQ(LayoutByCheckout(&h.host.inData()), nullptr);
    EXPECT_EQ(h.host.paramCheckins(), 0);
    // A null result is certain only while no table is published; an earlier test in this process
    // may have published one.
    if (!ParamIndex()) {
        EXPECT_EQ(ComputeParamIndex(&h.host.inData()), nullptr);
    }
    EXPECT_EQ(ParamIndex() == nullptr, ComputeParamIndex(&h.host.inData()) == nullptr);
}

TEST(ParamIndexTable, IsPublishedOnceAndNeverChanges) {
    std::vector<PF_ParamDef> grouped_defs, ungrouped_defs;
    auto grouped = ArrayWithPosition4(PF_Param_GROUP_START, grouped_defs);
    auto ungrouped = ArrayWithPosition4(PF_Param_CHECKBOX, ungrouped_defs);
    // Not null if an earlier test published a table; the grouped array must then yield that one,
    // whichever layout it holds.
    const ParamIndexTable* before = ParamIndex();
    const ParamIndexTable& first = ComputeParamIndex(grouped.data());
    if (before) {
        EXPECT_EQ(&first, before);
    }
    ASSERT_EQ(ParamIndex(), &first);
    EXPECT_EQ(&ComputeParamIndex(ungrouped.data()), &first);
    EXPECT_EQ(&ComputeParamIndex(grouped.data()), &first);
    EXPECT_TRUE(first == kGroupedLayout || first == kUngroupedLayout);
}

}  // namespace
}  // namespace lunsen
