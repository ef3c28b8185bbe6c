// PF_Cmd_ABOUT and the sequence data's life: setup, re-setup from saved
// data, flatten and setdown.
#include <gtest/gtest.h>

#include <string>

#include "host/sequence_data.h"
#include "render_test_support.h"
#include "settings/strings.h"
#include "tests/seams/os_test_seam.h"
#include "version/lunsen_version.h"

namespace lunsen {
namespace {

using Bytes = std::vector<uint8_t>;
using testing::HostWithIni;

class AboutText : public ::testing::Test {
protected:
    // Resetting here rather than at the end of each test also covers a test that stops at a failed
    // ASSERT, so a forced key state does not reach the next one.
    void TearDown() override { os::test::OverrideShiftKey(std::nullopt); }
    HostWithIni h;
};

TEST_F(AboutText, NameVersionAndNotice) {
    // The key state is forced so that a Shift key really held down during the run cannot change
    // the text.
    os::test::OverrideShiftKey(false);
    ASSERT_EQ(h.host.about(), PF_Err_NONE);
    EXPECT_EQ(std::string(h.host.outData().return_msg),
              std::string("lunsen ") + version::kText + "\r\r" + GetString(1));
    // One acquire matched by one release, with a total of one, shows that the command asks for no
    // other suite.
    const auto ansi = h.host.suiteCount("PF ANSI Suite", 1);
    EXPECT_EQ(ansi.acquired, 1);
    EXPECT_EQ(ansi.released, 1);
    EXPECT_EQ(h.host.totalAcquires(), 1);
}

TEST_F(AboutText, WithShiftAlsoTheStageAndBuild) {
    os::test::OverrideShiftKey(true);
    ASSERT_EQ(h.host.about(), PF_Err_NONE);
    EXPECT_EQ(std::string(h.host.outData().return_msg),
              std::string("lunsen ") + version::kText + " " + version::StageName() +
                  " (build:" + std::to_string(version::kBuild) + ")\r\r" + GetString(1));
}

TEST_F(AboutText, NeedsTheAnsiSuite) {
    h.host.refuseSuite("PF ANSI Suite", 1);
    EXPECT_EQ(h.host.about(), PF_Err_BAD_CALLBACK_PARAM);
    // The refusal is lifted first, so the second failure can only come from the missing basic
    // suite.
    h.host.clearFaults();
    h.host.setBasicSuiteNull(true);
    EXPECT_EQ(h.host.about(), PF_Err_BAD_CALLBACK_PARAM);
}

// The 32-bit value 1 with its low byte first.
const Bytes kOne = {1, 0, 0, 0};

TEST(SequenceSetup, GivesAFourByteHandleHoldingOne) {
    HostWithIni h;
    ASSERT_EQ(h.host.sequenceSetup(), PF_Err_NONE);
    PF_Handle data = h.host.inData().sequence_data;
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(h.host.handleBytes(data), kOne);
    EXPECT_EQ(h.host.lockedHandles(), 0);
    EXPECT_EQ(h.host.liveHandles(), 1);
    EXPECT_TRUE(h.host.allSuitesReleased());
}

TEST(SequenceSetup, NoHandleIsOutOfMemory) {
    HostWithIni h;
    h.host.failHandleNew();
    EXPECT_EQ(h.host.sequenceSetup(), PF_Err_OUT_OF_MEMORY);
    // On failure the tests look at out_data, where a handle left by the command would reach the
    // host.
    EXPECT_EQ(h.host.outData().sequence_data, nullptr);
}

TEST(SequenceSetup, AnUnlockableHandleIsDisposedOf) {
    HostWithIni h;
    // Here the handle is created and only its lock fails, so the command itself has to dispose of
    // it; a live count of 0 proves that it did.
    h.host.failHandleLock();
    EXPECT_EQ(h.host.sequenceSetup(), PF_Err_INTERNAL_STRUCT_DAMAGED);
    EXPECT_EQ(h.host.liveHandles(), 0);
    EXPECT_EQ(h.host.outData().sequence_data, nullptr);
}

// The bytes saved with the project, and those the new handle must hold after re-setup.
struct ResetupCase {
    Bytes stored;
    Bytes fresh;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ResetupCase; otherwise failures would show the raw bytes of the struct.
void PrintTo(const ResetupCase& c, std::ostream* os) { *os << "stored " << ::testing::PrintToString(c.stored); }

class SequenceResetup : public ::testing::TestWithParam<ResetupCase> {};

TEST_P(SequenceResetup, TakesOverSavedDataWhoseLowByteIsOne) {
    HostWithIni h;
    PF_Handle stored = h.host.newHandleWithBytes(GetParam().stored);
    h.host.inData().sequence_data = stored;
    ASSERT_EQ(h.host.sequenceResetup(), PF_Err_NONE);
    PF_Handle fresh = h.host.inData().sequence_data;
    ASSERT_NE(fresh, nullptr);
    // The data must be copied to a new handle, even when the bytes are the same.
    EXPECT_NE(fresh, stored);
    EXPECT_EQ(h.host.handleBytes(fresh), GetParam().fresh);
    EXPECT_EQ(h.host.lockedHandles(), 0);
    EXPECT_EQ(h.host.liveHandles(), 1);  // the host let the saved copy go
    EXPECT_TRUE(h.host.allSuitesReleased());
}

// Only the first byte decides: {1, 2, 3, 4} is carried over whole, while {2, 1, 0, 0} has its 1 in
// the second byte and gives {1, 0, 0, 0}. The case ending in 0x80 shows that a set top bit does
// not prevent the takeover.
INSTANTIATE_TEST_SUITE_P(Saved, SequenceResetup,
                         ::testing::Values(ResetupCase{{1, 0, 0, 0}, kOne}, ResetupCase{{0, 0, 0, 0}, kOne},
                                           ResetupCase{{1, 2, 3, 4}, {1, 2, 3, 4}},
                                           ResetupCase{{1, 0, 0, 0x80}, {1, 0, 0, 0x80}},
                                           ResetupCase{{2, 1, 0, 0}, kOne},
                                           ResetupCase{{0xff, 0xff, 0xff, 0xff}, kOne}));

TEST(SequenceResetupEdges, WithoutSavedDataItIsASetup) {
    HostWithIni h;
    ASSERT_EQ(h.host.sequenceResetup(), PF_Err_NONE);
    ASSERT_NE(h.host.inData().sequence_data, nullptr);
    EXPECT_EQ(h.host.handleBytes(h.host.inData().sequence_data), kOne);
}

TEST(SequenceResetupEdges, AnUnlockableSavedHandleIs512AndLeavesNoFreshHandle) {
    HostWithIni h;
    PF_Handle stored = h.host.newHandleWithBytes({1, 0, 0, 0});
    h.host.inData().sequence_data = stored;
    h.host.failHandleLock(1);  // the fresh handle locks, the saved one does not
    EXPECT_EQ(h.host.sequenceResetup(), PF_Err_INTERNAL_STRUCT_DAMAGED);
    EXPECT_EQ(h.host.outData().sequence_data, nullptr);
    // The one handle left is the saved one, so the fresh handle was disposed of and the host's
    // data was not.
    EXPECT_EQ(h.host.liveHandles(), 1);
    EXPECT_TRUE(h.host.isLiveHandle(stored));
    EXPECT_EQ(h.host.lockedHandles(), 0);
}

TEST(SequenceResetupEdges, AnUnlockableFreshHandleWhenCopyingIs512) {
    HostWithIni h;
    // The first byte must be 1, or the saved bytes would not be copied and the failing third lock
    // would not be reached.
    PF_Handle stored = h.host.newHandleWithBytes({1, 9, 0, 0});
    h.host.inData().sequence_data = stored;
    h.host.failHandleLock(2);  // fresh at setup, then saved; the second lock of fresh fails
    EXPECT_EQ(h.host.sequenceResetup(), PF_Err_INTERNAL_STRUCT_DAMAGED);
    EXPECT_EQ(h.host.liveHandles(), 1);
    EXPECT_EQ(h.host.lockedHandles(), 0);
}

// Missing data is an error here, unlike in setdown, which accepts it.
TEST(SequenceFlatten, WithoutSequenceDataIs512) {
    HostWithIni h;
    EXPECT_EQ(h.host.sequenceFlatten(), PF_Err_INTERNAL_STRUCT_DAMAGED);
}

TEST(SequenceFlatten, ReplacesTheHandleWithACopyHoldingOneAndDisposesOfTheOld) {
    HostWithIni h;
    // Starting from 7 shows that flattening writes 1 itself instead of copying the old value.
    PF_Handle old = h.host.newHandleWithBytes({7, 0, 0, 0});
    h.host.inData().sequence_data = old;
    ASSERT_EQ(h.host.sequenceFlatten(), PF_Err_NONE);
    PF_Handle flat = h.host.inData().sequence_data;
    ASSERT_NE(flat, old);
    EXPECT_EQ(h.host.handleBytes(flat), kOne);
    EXPECT_FALSE(h.host.isLiveHandle(old));
    EXPECT_EQ(h.host.liveHandles(), 1);
    EXPECT_EQ(h.host.lockedHandles(), 0);
    EXPECT_TRUE(h.host.allSuitesReleased());
    EXPECT_EQ(h.host.badCalls(), 0) << ::testing::PrintToString(h.host.misuseLog());
}

TEST(SequenceFlatten, TheRenderEngineSavesWhatItLoaded) {
    HostWithIni h;
    h.host.setRenderEngine(true);
    // Neither the 7 nor the 5 would survive an ordinary flatten, so finding both afterwards proves
    // that the bytes were copied.
    h.host.inData().sequence_data = h.host.newHandleWithBytes({7, 0, 0, 5});
    ASSERT_EQ(h.host.sequenceFlatten(), PF_Err_NONE);
    EXPECT_EQ(h.host.handleBytes(h.host.inData().sequence_data), (Bytes{7, 0, 0, 5}));
    EXPECT_EQ(h.host.suiteCount("PF AE App Suite", 6).acquired, 1);
}

TEST(SequenceFlatten, PremiereIsNeverTheRenderEngine) {
    HostWithIni h;
    // With the same data and render engine setting as the test before, the host profile alone
    // turns the result into 1, and the app suite is not even requested.
    h.host.setProfile(hostsim::PremierePro());
    h.host.setRenderEngine(true);
    h.host.inData().sequence_data = h.host.newHandleWithBytes({7, 0, 0, 5});
    ASSERT_EQ(h.host.sequenceFlatten(), PF_Err_NONE);
    EXPECT_EQ(h.host.handleBytes(h.host.inData().sequence_data), kOne);
    EXPECT_EQ(h.host.suiteCount("PF AE App Suite", 6).acquired, 0);
}

TEST(SequenceFlatten, FailuresKeepTheOldHandleUnlocked) {
    struct Case {
        const char* name;
        void (*fault)(hostsim::Host&);
        PF_Err result;
    };
    // Lock faults count from 0: the current handle is locked first and the new one second, so
    // failHandleLock(1) hits the new handle.
    const Case cases[] = {
        {"current unlockable", [](hostsim::Host& host) { host.failHandleLock(); }, PF_Err_INTERNAL_STRUCT_DAMAGED},
        {"no new handle", [](hostsim::Host& host) { host.failHandleNew(); }, PF_Err_OUT_OF_MEMORY},
        {"new unlockable", [](hostsim::Host& host) { host.failHandleLock(1); }, PF_Err_INTERNAL_STRUCT_DAMAGED},
        {"app suite refused", [](hostsim::Host& host) { host.refuseSuite("PF AE App Suite", 6); },
         PF_Err_BAD_CALLBACK_PARAM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new host for each case keeps faults, lock counts and handles from carrying over.
        HostWithIni h;
        PF_Handle old = h.host.newHandleWithBytes({1, 0, 0, 0});
        h.host.inData().sequence_data = old;
        c.fault(h.host);
        EXPECT_EQ(h.host.sequenceFlatten(), c.result);
        // The old handle alive and a live count of 1 together mean that any new handle was
        // disposed of before the error was returned.
        EXPECT_TRUE(h.host.isLiveHandle(old));
        EXPECT_EQ(h.host.liveHandles(), 1);
        EXPECT_EQ(h.host.lockedHandles(), 0);
        EXPECT_TRUE(h.host.allSuitesReleased());
    }
}

TEST(SequenceSetdown, DisposesOfTheData) {
    HostWithIni h;
    ASSERT_EQ(h.host.sequenceSetup(), PF_Err_NONE);
    ASSERT_EQ(h.host.sequenceSetdown(), PF_Err_NONE);
    EXPECT_EQ(h.host.liveHandles(), 0);
    EXPECT_TRUE(h.host.allSuitesReleased());
}

TEST(SequenceSetdown, WithoutDataItTouchesNothingNotEvenTheBasicSuite) {
    HostWithIni h;
    // Any attempt to get a suite would fail now, so success shows that the check for data comes
    // first.
    h.host.setBasicSuiteNull(true);
    EXPECT_EQ(h.host.sequenceSetdown(), PF_Err_NONE);
    EXPECT_TRUE(h.host.requestLog().empty());
}

TEST(HostIsRenderEngine, OnlyAfterEffectsIsAsked) {
    HostWithIni h;
    h.host.setRenderEngine(true);
    EXPECT_TRUE(HostIsRenderEngine(&h.host.inData()));
    h.host.setRenderEngine(false);
    EXPECT_FALSE(HostIsRenderEngine(&h.host.inData()));
    h.host.setProfile(hostsim::PremierePro());
    h.host.setRenderEngine(true);
    // The earlier queries are already in the log, so its size is noted here and must not grow. The
    // engine setting is true again, which leaves the profile as the only reason for a false
    // answer.
    const auto asked = h.host.requestLog().size();
    EXPECT_FALSE(HostIsRenderEngine(&h.host.inData()));
    EXPECT_EQ(h.host.requestLog().size(), asked);
    EXPECT_TRUE(h.host.allSuitesReleased());
}

// The error code is swallowed and counts as a plain no, whereas a refused app suite makes
// flattening fail.
TEST(HostIsRenderEngine, AFailedQueryIsNotTheRenderEngine) {
    HostWithIni h;
    h.host.setRenderEngine(true);
    h.host.failCallback(hostsim::Callback::IsRenderEngine, 0x99);
    EXPECT_FALSE(HostIsRenderEngine(&h.host.inData()));
}

}  // namespace
}  // namespace lunsen
