// Handles: real blocks behind a pointer-to-pointer, counted while alive and
// while locked, reached both through "PF Handle Suite" 2 and in_data->utils.
#include <gtest/gtest.h>

#include <cstring>

#include "suite_access.h"

namespace {

using hostsim::Host;
using hostsim_test::Acquire;
using hostsim_test::NoopEntry;

// The two routes a plug-in has to the same handle operations.
struct HandleApi {
    // ViaSuite and ViaUtils fill these pointers by position, so the order here must match both
    // braced returns. unlock and dispose share a signature, so swapping them would still compile.
    PF_Handle (*create)(A_u_longlong);
    void* (*lock)(PF_Handle);
    void (*unlock)(PF_Handle);
    void (*dispose)(PF_Handle);
};

// Copies the function pointers out of the suite, so a test using the table never handles the suite
// itself. The acquire stays open, which is why tests on this fixture do not check
// allSuitesReleased().
HandleApi ViaSuite(const PF_InData& in) {
    auto* suite = Acquire<PF_HandleSuite1>(in, kPFHandleSuite, kPFHandleSuiteVersion1);
    return {suite->host_new_handle, suite->host_lock_handle, suite->host_unlock_handle, suite->host_dispose_handle};
}

HandleApi ViaUtils(const PF_InData& in) {
    return {in.utils->host_new_handle, in.utils->host_lock_handle, in.utils->host_unlock_handle,
            in.utils->host_dispose_handle};
}

class HandleAccounting : public testing::TestWithParam<HandleApi (*)(const PF_InData&)> {
protected:
    // Must stay declared above api: members are initialised in declaration order, and api's
    // initialiser already calls host.inData().
    Host host{NoopEntry};
    HandleApi api = GetParam()(host.inData());
};

TEST_P(HandleAccounting, NewLockUnlockDisposeAreCounted) {
    PF_Handle h = api.create(4);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(host.liveHandles(), 1);
    EXPECT_EQ(host.handleAllocations(), 1);
    EXPECT_EQ(host.lockedHandles(), 0);

    // Locks nest, and lockedHandles() adds them up: two locks on this one handle read as 2, and it
    // takes two unlocks to get back to 0.
    void* first = api.lock(h);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, *h) << "a handle points at the pointer to its block";
    EXPECT_EQ(host.lockedHandles(), 1);
    void* second = api.lock(h);
    EXPECT_EQ(second, first) << "the block does not move while locked";
    EXPECT_EQ(host.lockedHandles(), 2);

    // Four different bytes make the storage order visible. The low byte comes first in memory, so
    // handleBytes() is expected to give 4, 3, 2, 1, which holds on a little-endian machine.
    const int32_t value = 0x01020304;
    std::memcpy(first, &value, 4);
    api.unlock(h);
    api.unlock(h);
    EXPECT_EQ(host.lockedHandles(), 0);
    EXPECT_EQ(host.handleBytes(h), (std::vector<uint8_t>{4, 3, 2, 1}));

    api.dispose(h);
    EXPECT_EQ(host.liveHandles(), 0);
    EXPECT_FALSE(host.isLiveHandle(h));
    EXPECT_EQ(host.badCalls(), 0);
}

TEST_P(HandleAccounting, MisuseIsRefusedAndLoggedNotFollowed) {
    PF_Handle h = api.create(8);
    api.dispose(h);
    api.dispose(h);                   // double dispose: must not free twice
    EXPECT_EQ(api.lock(h), nullptr);  // use after dispose
    api.unlock(h);
    PF_Handle other = api.create(1);
    api.unlock(other);  // unlock without lock
    api.dispose(nullptr);
    // The five are the second dispose, the lock and the unlock after dispose, the unlock without a
    // lock, and the dispose of null. Each is also one entry in the misuse log. Only other is still
    // live at this point.
    EXPECT_EQ(host.badCalls(), 5);
    EXPECT_EQ(host.misuseLog().size(), 5u);
    EXPECT_EQ(host.liveHandles(), 1);
    api.dispose(other);
}

INSTANTIATE_TEST_SUITE_P(BothRoutes, HandleAccounting, testing::Values(&ViaSuite, &ViaUtils));

TEST(Handles, NewBlocksStartWithTheFreshMemoryPattern) {
    Host host(NoopEntry);
    PF_Handle h = host.inData().utils->host_new_handle(3);
    EXPECT_EQ(host.handleBytes(h), (std::vector<uint8_t>{0xCD, 0xCD, 0xCD}));
    EXPECT_EQ(host.inData().utils->host_get_handle_size(h), 3u);
}

TEST(Handles, TestHandlesAreLiveButNotPluginAllocations) {
    Host host(NoopEntry);
    PF_Handle h = host.newHandleWithBytes({1, 0, 0, 0});
    EXPECT_EQ(host.liveHandles(), 1);
    EXPECT_EQ(host.handleAllocations(), 0);
    EXPECT_EQ(host.handleBytes(h), (std::vector<uint8_t>{1, 0, 0, 0}));
    // The address of a local variable has the right type but was never handed out by the host, so
    // handleBytes() must throw instead of reading through it.
    EXPECT_THROW(host.handleBytes(reinterpret_cast<PF_Handle>(&h)), std::invalid_argument);
}

TEST(Handles, ResizeKeepsTheHandleAndItsContents) {
    Host host(NoopEntry);
    auto* suite = Acquire<PF_HandleSuite1>(host.inData(), kPFHandleSuite, kPFHandleSuiteVersion1);
    PF_Handle h = host.newHandleWithBytes({9, 8});
    // The resize call takes the handle by address and could replace it, so a copy is passed and
    // then compared with the original.
    PF_Handle same = h;
    ASSERT_EQ(suite->host_resize_handle(4, &same), PF_Err_NONE);
    EXPECT_EQ(same, h);
    // The two old bytes stay in front, and the two added ones carry the same 0xCD pattern as a new
    // block.
    EXPECT_EQ(host.handleBytes(h), (std::vector<uint8_t>{9, 8, 0xCD, 0xCD}));
    suite->host_lock_handle(h);
    EXPECT_NE(suite->host_resize_handle(8, &same), PF_Err_NONE) << "a locked block cannot move";
}

TEST(Handles, HostFreesWhatIsLeftWhenItGoes) {
    // Leaks stay visible in liveHandles(), and the host still frees them, so
    // the sanitizer runs see no leak of the host's own.
    Host host(NoopEntry);
    // One handle from the plug-in's route and one from the test's route both count as live.
    // Neither is disposed of, so both are left to the host's destructor.
    host.inData().utils->host_new_handle(16);
    host.newHandleWithBytes({1});
    EXPECT_EQ(host.liveHandles(), 2);
}

}  // namespace
