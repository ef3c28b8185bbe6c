// The instance lifecycle helpers: where the sequence handle goes after each
// command, and who frees what.
#include <gtest/gtest.h>

#include <cstring>

#include "suite_access.h"

namespace {

using hostsim::Host;

// A minimal sequence-data effect: setup makes a 4-byte handle holding 1,
// flatten copies it into a new handle and disposes of the old one, resetup
// makes a fresh handle holding the stored value, setdown disposes.
PF_Handle NewFlag(PF_InData* in, int32_t value) {
    // A failed allocation is passed on as null before anything is locked, so the caller ends up
    // with null sequence data.
    PF_Handle h = in->utils->host_new_handle(4);
    if (!h) return nullptr;
    std::memcpy(in->utils->host_lock_handle(h), &value, 4);
    in->utils->host_unlock_handle(h);
    return h;
}

// Leaves the handle live and unlocked, so the caller still has to dispose of it. The handle must
// be a live one, since the locked pointer goes straight into memcpy.
int32_t ReadFlag(PF_InData* in, PF_Handle h) {
    int32_t value = 0;
    std::memcpy(&value, in->utils->host_lock_handle(h), 4);
    in->utils->host_unlock_handle(h);
    return value;
}

// An entry point has a fixed signature with no room for test data, so the tests steer
// SequenceEffect through this variable. It outlives a single test and has to be put back
// afterwards.
bool keep_old_on_flatten = false;

PF_Err SequenceEffect(PF_Cmd cmd, PF_InData* in, PF_OutData* out, PF_ParamDef**, PF_LayerDef*, void*) {
    switch (cmd) {
    case PF_Cmd_SEQUENCE_SETUP: out->sequence_data = NewFlag(in, 1); return PF_Err_NONE;
    case PF_Cmd_SEQUENCE_FLATTEN:
        // The old value is read before the new handle is made, and the old handle is disposed of
        // only after that. Both are live for a moment, so the new handle cannot reuse the old
        // one's address, and the test can rely on the two being different.
        out->sequence_data = NewFlag(in, ReadFlag(in, in->sequence_data));
        if (!keep_old_on_flatten) in->utils->host_dispose_handle(in->sequence_data);
        return PF_Err_NONE;
    case PF_Cmd_SEQUENCE_RESETUP:
        // Without stored data this falls back to 1, the same value setup uses. The stored handle
        // is not disposed of here, because the host does that after the command; a dispose here
        // would make it happen twice.
        out->sequence_data = NewFlag(in, in->sequence_data ? ReadFlag(in, in->sequence_data) : 1);
        return PF_Err_NONE;
    case PF_Cmd_SEQUENCE_SETDOWN:
        if (in->sequence_data) in->utils->host_dispose_handle(in->sequence_data);
        return PF_Err_NONE;
    default: return PF_Err_NONE;
    }
}

// Copies the bytes in the machine's own order, just as NewFlag does, so comparisons with
// handleBytes() do not depend on endianness.
std::vector<uint8_t> Bytes(int32_t v) {
    std::vector<uint8_t> bytes(4);
    std::memcpy(bytes.data(), &v, 4);
    return bytes;
}

TEST(Lifecycle, SetupFlattenResetupSetdownPassTheInstanceDataAlong) {
    // Set explicitly because a failed ASSERT in the leak test returns before that test resets the
    // flag.
    keep_old_on_flatten = false;
    Host host(SequenceEffect);
    ASSERT_EQ(host.sequenceSetup(), PF_Err_NONE);
    const PF_Handle first = host.inData().sequence_data;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(host.handleBytes(first), Bytes(1));

    ASSERT_EQ(host.sequenceFlatten(), PF_Err_NONE);
    const PF_Handle flat = host.inData().sequence_data;
    EXPECT_NE(flat, first);
    EXPECT_FALSE(host.isLiveHandle(first));
    // Flatten made one handle and disposed of one, so the count stays at 1. Resetup keeps it at 1
    // too, but there the host does the disposing.
    EXPECT_EQ(host.liveHandles(), 1);

    ASSERT_EQ(host.sequenceResetup(), PF_Err_NONE);
    EXPECT_NE(host.inData().sequence_data, flat);
    EXPECT_FALSE(host.isLiveHandle(flat)) << "the host lets the stored flat data go after resetup";
    EXPECT_EQ(host.liveHandles(), 1);

    ASSERT_EQ(host.sequenceSetdown(), PF_Err_NONE);
    // The effect does not touch out->sequence_data on setdown, so it is the host that has to clear
    // the instance's pointer.
    EXPECT_EQ(host.inData().sequence_data, nullptr);
    EXPECT_EQ(host.liveHandles(), 0);
    EXPECT_EQ(host.lockedHandles(), 0);
    EXPECT_EQ(host.badCalls(), 0) << testing::PrintToString(host.misuseLog());
}

TEST(Lifecycle, AnOldHandleThePluginKeepsAfterFlattenShowsAsALeak) {
    keep_old_on_flatten = true;
    Host host(SequenceEffect);
    ASSERT_EQ(host.sequenceSetup(), PF_Err_NONE);
    ASSERT_EQ(host.sequenceFlatten(), PF_Err_NONE);
    ASSERT_EQ(host.sequenceSetdown(), PF_Err_NONE);
    // Flatten leaves two live handles, the first one and the flat copy. Setdown only sees the flat
    // copy and disposes of it, so the first remains.
    EXPECT_EQ(host.liveHandles(), 1);
    keep_old_on_flatten = false;
}

TEST(Lifecycle, ResetupFromStoredBytes) {
    Host host(SequenceEffect);
    // Starts from a handle made by the test, without a setup call. The value 0x0101 differs from
    // the fallback 1, so a resetup that missed the stored data would be noticed.
    host.inData().sequence_data = host.newHandleWithBytes(Bytes(0x0101));
    ASSERT_EQ(host.sequenceResetup(), PF_Err_NONE);
    EXPECT_EQ(host.handleBytes(host.inData().sequence_data), Bytes(0x0101));
    // The stored handle is gone and the one resetup made is live, which leaves 1.
    EXPECT_EQ(host.liveHandles(), 1);
}

TEST(Lifecycle, FailedSetupLeavesTheInstanceWithoutData) {
    Host host(SequenceEffect);
    // Makes host_new_handle return null inside the setup command. NewFlag then returns early, and
    // the command still reports success.
    host.failHandleNew();
    EXPECT_EQ(host.sequenceSetup(), PF_Err_NONE);  // this fake does not check
    EXPECT_EQ(host.inData().sequence_data, nullptr);
}

TEST(Lifecycle, HelpersClearOutDataBeforeEachCommand) {
    Host host(hostsim_test::NoopEntry);
    // Both fields are dirtied first. NoopEntry writes nothing, so the zero and the empty message
    // found afterwards can only come from the host.
    host.outData().out_flags = 0x100;
    std::strcpy(host.outData().return_msg, "stale");
    ASSERT_EQ(host.about(), PF_Err_NONE);
    EXPECT_EQ(host.outData().out_flags, 0);
    EXPECT_EQ(host.outData().return_msg[0], '\0');
}

TEST(PlatformData, MainWindowAndPluginPath) {
    Host host(hostsim_test::NoopEntry);
    // Only the address matters: the host hands the pointer back and the test compares it, so any
    // object can stand for a window.
    int window = 0;
    host.setMainWindow(&window);
    host.setPluginPath("/opt/effects/lunsen.so");
    PF_InData& in = host.inData();
    void* answer = nullptr;
    ASSERT_EQ(in.utils->get_platform_data(in.effect_ref, PF_PlatData_MAIN_WND, &answer), PF_Err_NONE);
    EXPECT_EQ(answer, &window);
    char path[260];
    ASSERT_EQ(in.utils->get_platform_data(in.effect_ref, PF_PlatData_RES_FILE_PATH_DEPRECATED, path), PF_Err_NONE);
    EXPECT_STREQ(path, "/opt/effects/lunsen.so");
    // The buffer is valid here, so the refusal must come from the selector 77. The next call
    // checks the null destination, which gives the same error.
    EXPECT_EQ(in.utils->get_platform_data(in.effect_ref, 77, path), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(in.utils->get_platform_data(in.effect_ref, 0, nullptr), PF_Err_BAD_CALLBACK_PARAM);
}

TEST(PlatformData, LongPathIsCutToTheCallersBuffer) {
    Host host(hostsim_test::NoopEntry);
    // The path is 401 characters long, well over the limit. The buffer has 300 bytes, so the 40
    // after the first 260 keep their 'x' if the host stops in time.
    host.setPluginPath("/" + std::string(400, 'p'));
    char buffer[300];
    std::memset(buffer, 'x', sizeof buffer);
    PF_InData& in = host.inData();
    ASSERT_EQ(in.utils->get_platform_data(in.effect_ref, PF_PlatData_RES_FILE_PATH_DEPRECATED, buffer), PF_Err_NONE);
    // 259 characters plus the terminator fill the 260 bytes exactly.
    EXPECT_EQ(std::strlen(buffer), 259u);
    EXPECT_EQ(buffer[260], 'x') << "nothing past the 260-byte buffer is written";
}

TEST(Identity, DefaultsAndSetters) {
    Host host(hostsim_test::NoopEntry);
    EXPECT_EQ(host.profile().name, "After Effects");
    EXPECT_EQ(host.inData().appl_id, PF_APPL_ID_AFTER_EFFECTS);
    EXPECT_EQ(host.inData().version.major, 13);
    EXPECT_EQ(host.inData().version.minor, 28);
    EXPECT_TRUE(host.profile().MultiFrameRendering());
    EXPECT_NE(host.inData().pica_basicP, nullptr);
    EXPECT_NE(host.inData().utils, nullptr);
    host.setApplId(PF_APPL_ID_PREMIERE);
    host.setVersion(12, 11);
    EXPECT_EQ(host.inData().appl_id, PF_APPL_ID_PREMIERE);
    EXPECT_EQ(host.inData().version.minor, 11);
    // A profile brings its own version, so the 12.11 set above is replaced by 13.4.
    host.setProfile(hostsim::PremierePro());
    EXPECT_EQ(host.inData().appl_id, PF_APPL_ID_PREMIERE);
    EXPECT_EQ(host.inData().version.major, 13);
    EXPECT_EQ(host.inData().version.minor, 4);
    EXPECT_FALSE(host.profile().MultiFrameRendering());
}

TEST(CurrentHost, IsTheCallingHostInsideACall) {
    // The lambda must convert to a plain function pointer and so cannot capture. It reports its
    // result through this static variable instead.
    static thread_local Host* seen = nullptr;
    auto effect = [](PF_Cmd, PF_InData*, PF_OutData*, PF_ParamDef**, PF_LayerDef*, void*) -> PF_Err {
        seen = Host::current();
        return PF_Err_NONE;
    };
    // The second host is the newer one. Seeing &first during first.about() therefore shows that
    // the call sets the current host, and that it is not simply the latest one made.
    Host first(effect);
    Host second(effect);
    ASSERT_EQ(first.about(), PF_Err_NONE);
    EXPECT_EQ(seen, &first);
    EXPECT_EQ(Host::current(), &second) << "outside a call: the newest live host of this thread";
}

}  // namespace
