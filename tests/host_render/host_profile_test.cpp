// The effect in each host profile: what Premiere Pro offers an After Effects
// effect (its identity, suites, callbacks and worlds) and the frame passing
// through there unchanged; the transform suite in After Effects; and
// PF_Cmd_GET_FLATTENED_SEQUENCE_DATA, which hands the host a copy of what a
// flatten would save without touching the instance's own data.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "hostbase/suite_cache.h"
#include "render_test_support.h"
#include "sdk/pf_suites.h"

namespace lunsen {
namespace {
using hostsim::HostProfile;
using hostsim::World;
using testing::DrawStaircase;
using Bytes = std::vector<uint8_t>;

// One effect instance in a host of `profile`, its plug-in in a temporary
// folder, after GLOBAL_SETUP, PARAMS_SETUP and SEQUENCE_SETUP.
struct ProfileHost {
    // Declared before `host`, so the folder exists before the host is built and is removed only
    // after the host is gone.
    testing::TempDir dir;
    hostsim::Host host;
    explicit ProfileHost(const HostProfile& profile) : host(&EntryPointFunc, profile) {
        host.setPluginPath(dir.file("lunsen.aex"));
        // The order matters, and || stops at the first command that fails. GoogleTest's ASSERT
        // macros cannot be used in a constructor, so a failed setup aborts the run; no test could
        // say anything useful about a half-prepared instance.
        if (host.globalSetup() != PF_Err_NONE || host.paramsSetup() != PF_Err_NONE ||
            host.sequenceSetup() != PF_Err_NONE)
            std::abort();
    }
};

// The basic suite's answer to one acquire, released again when served.
struct SuiteAnswer {
    // The suite has already been released when the caller gets this, so `suite` is good for a
    // comparison with null and not for calls.
    SPErr err;
    const void* suite;
};

// Asks the host directly, without the plug-in's cache. The pointer starts as null, so a refusal
// that writes nothing still reads as null. Only a served suite is released, which keeps the host's
// acquire and release counts balanced for the allSuitesReleased checks.
SuiteAnswer AcquireAndRelease(hostsim::Host& host, const char* name, A_long version) {
    SPBasicSuite* basic = host.inData().pica_basicP;
    SuiteAnswer answer{kSPNoError, nullptr};
    answer.err = basic->AcquireSuite(name, version, &answer.suite);
    if (answer.suite) basic->ReleaseSuite(name, version);
    return answer;
}

// rfind with position 0 matches only at the start of the key, which makes it a prefix test. What
// follows the name does not matter, so a request for any version of the suite is found.
bool AnyTransformSuiteRequest(const std::vector<std::string>& log) {
    return std::any_of(log.begin(), log.end(),
                       [](const std::string& key) { return key.rfind(kPFWorldTransformSuite, 0) == 0; });
}

// ---- Premiere Pro: identity, suites, callbacks ---------------------------------

TEST(PremiereHostProfile, IsPrMrAtEffectApi13_4WithoutMultiFrameRendering) {
    ProfileHost h(hostsim::PremierePro());
    const PF_InData& in = h.host.inData();
    EXPECT_EQ(in.appl_id, PF_APPL_ID_PREMIERE);
    // Spells the id out byte by byte, 0x50724D72, because the value of a multi-character constant
    // is left to the implementation.
    EXPECT_EQ(in.appl_id, ('P' << 24) | ('r' << 16) | ('M' << 8) | 'r');
    EXPECT_EQ(in.version.major, 13);
    EXPECT_EQ(in.version.minor, 4);
    EXPECT_EQ(h.host.profile().name, "Premiere Pro");
    EXPECT_FALSE(h.host.profile().MultiFrameRendering());
    EXPECT_FALSE(h.host.threadSafetyWarning());
}

// One row serves both profiles: the Premiere Pro test branches on `premiere`, while the After
// Effects test ignores it and expects each row to be served.
struct SuiteCase {
    const char* name;
    A_long version;
    bool premiere;  // Premiere Pro serves it
};

// The After Effects-only suites first, then the ones the plug-in needs in
// every host.
constexpr SuiteCase kSuiteCases[] = {
    {kPFWorldTransformSuite, kPFWorldTransformSuiteVersion1, false},
    {"PF AE Channel Suite", 1, false},
    {"AEGP PF Interface Suite", 1, false},
    {"AEGP Utility Suite", 3, false},
    {"AEGP Memory Suite", 1, false},
    {kPFHandleSuite, kPFHandleSuiteVersion1, true},
    {kPFWorldSuite, kPFWorldSuiteVersion1, true},
    {kPFWorldSuite, kPFWorldSuiteVersion2, true},
    {kPFANSISuite, kPFANSISuiteVersion1, true},
};

TEST(PremiereHostProfile, RefusesTheAfterEffectsSuitesAndServesTheCommonOnes) {
    // Even a host told to serve any suite name stays Premiere Pro about
    // the ones Premiere lacks.
    for (bool accept_any : {false, true}) {
        // A new host for each pass, so the suite and misuse counts checked at the end belong to
        // that pass alone.
        ProfileHost h(hostsim::PremierePro());
        h.host.acceptAnySuite(accept_any);
        for (const SuiteCase& c : kSuiteCases) {
            SCOPED_TRACE(std::string(c.name) + "/" + std::to_string(c.version) + (accept_any ? " accepting any" : ""));
            const SuiteAnswer answer = AcquireAndRelease(h.host, c.name, c.version);
            if (c.premiere) {
                EXPECT_EQ(answer.err, kSPNoError);
                EXPECT_NE(answer.suite, nullptr);
            } else {
                // Both halves of a refusal are checked, the error code and the null pointer, since
                // a caller may test either one.
                EXPECT_EQ(answer.err, hostsim::kSuiteRefusedError);
                EXPECT_EQ(answer.suite, nullptr);
            }
        }
        EXPECT_TRUE(h.host.allSuitesReleased());
        EXPECT_EQ(h.host.badCalls(), 0) << ::testing::PrintToString(h.host.misuseLog());
    }
}

TEST(HostProfileSuites, AfterEffectsServesEveryOneOfThem) {
    ProfileHost h(hostsim::AfterEffects());
    // The same switch as in the Premiere Pro test, with the opposite answer for the first five
    // rows: it is the profile that decides, not the switch.
    h.host.acceptAnySuite(true);
    for (const SuiteCase& c : kSuiteCases) {
        SCOPED_TRACE(std::string(c.name) + "/" + std::to_string(c.version));
        const SuiteAnswer answer = AcquireAndRelease(h.host, c.name, c.version);
        EXPECT_EQ(answer.err, kSPNoError);
        EXPECT_NE(answer.suite, nullptr);
    }
    EXPECT_TRUE(h.host.allSuitesReleased());
}

// The transform suite through the plug-in's own cache: a working table in
// After Effects, a refusal (516) in Premiere Pro, on the same host as it
// changes profile.
TEST(HostProfileSuites, TheTransformSuiteFollowsTheProfile) {
    ProfileHost h(hostsim::AfterEffects());
    // After Effects comes last again, in an older version, to show that the refusal in between
    // does not stick to the host.
    for (const HostProfile& profile : {hostsim::AfterEffects(), hostsim::PremierePro(), hostsim::AfterEffects(13, 2)}) {
        SCOPED_TRACE(profile.name + " " + std::to_string(profile.version.minor));
        h.host.setProfile(profile);
        // The application decides, not the version, so After Effects 13.2 is expected to serve the
        // suite as well.
        const bool served = profile.applId == PF_APPL_ID_AFTER_EFFECTS;
        {
            // The cache lives only in this inner block. Its destructor has to give back what it
            // acquired before allSuitesReleased is checked after the block.
            SuiteCache suites(&h.host.inData());
            if (served) {
                const auto* transform =
                    suites.Get<PF_WorldTransformSuite1>(kPFWorldTransformSuite, kPFWorldTransformSuiteVersion1);
                // Ends the test on null, because the next line reads through the pointer.
                ASSERT_NE(transform, nullptr);
                EXPECT_NE(transform->copy, nullptr);
            } else {
                try {
                    suites.Get(kPFWorldTransformSuite, kPFWorldTransformSuiteVersion1);
                    // Reached only if Get returns; a refusal leaves through the exception, which
                    // carries the host's error code.
                    ADD_FAILURE() << "the transform suite was served";
                } catch (const HostError& e) {
                    EXPECT_EQ(e.code, PF_Err_BAD_CALLBACK_PARAM);
                }
            }
        }
        EXPECT_TRUE(h.host.allSuitesReleased());
    }
}

// Both profiles get the same two queries. In After Effects both succeed; in Premiere Pro the
// 16-bit one has to fail, leave the caller's pointer alone and count as one bad call.
TEST(PremiereHostProfile, AnswersOnlyTheEightBitPixelQuery) {
    for (const HostProfile& profile : {hostsim::PremierePro(), hostsim::AfterEffects()}) {
        SCOPED_TRACE(profile.name);
        ProfileHost h(profile);
        const bool premiere = profile.applId == PF_APPL_ID_PREMIERE;
        const PF_UtilCallbacks* utils = h.host.inData().utils;
        World deep(effect::PixelDepth::Bits16, 4, 3);
        World eight(effect::PixelDepth::Bits8, 4, 3);

        PF_Pixel16* deep_pixels = nullptr;
        // The null second argument asks for the world's own pixels, which is why a successful
        // answer is compared with the world's data pointer below.
        const PF_Err err16 = utils->get_pixel_data16(deep.def(), nullptr, &deep_pixels);
        PF_Pixel8* eight_pixels = nullptr;
        EXPECT_EQ(utils->get_pixel_data8(eight.def(), nullptr, &eight_pixels), PF_Err_NONE);
        EXPECT_EQ(eight_pixels, static_cast<void*>(eight.def()->data));
        if (premiere) {
            EXPECT_EQ(err16, PF_Err_INVALID_CALLBACK);
            // The pointer was null before the call, so a refused query must not have written to
            // it.
            EXPECT_EQ(deep_pixels, nullptr);
            // Asking for it there is the effect's mistake, and the host logs it.
            EXPECT_EQ(h.host.badCalls(), 1);
        } else {
            EXPECT_EQ(err16, PF_Err_NONE);
            EXPECT_EQ(deep_pixels, static_cast<void*>(deep.def()->data));
            EXPECT_EQ(h.host.badCalls(), 0);
        }
    }
}

// ---- Premiere Pro: what reaches the effect ------------------------------------------

TEST(PremiereHostProfile, HandsTheEffectEightBitWorldsOnly) {
    struct DepthPair {
        effect::PixelDepth input, output;
    };
    // Every pair has at least one side that is not 8-bit. The two mixed pairs put the wrong depth
    // on one side only, so a check of just the input or just the output would let one of them
    // through.
    for (const DepthPair& c : {DepthPair{effect::PixelDepth::Bits16, effect::PixelDepth::Bits16},
                               DepthPair{effect::PixelDepth::Float32, effect::PixelDepth::Float32},
                               DepthPair{effect::PixelDepth::Bits8, effect::PixelDepth::Bits16},
                               DepthPair{effect::PixelDepth::Float32, effect::PixelDepth::Bits8}}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.input)) + " -> " + std::to_string(static_cast<int>(c.output)));
        ProfileHost h(hostsim::PremierePro());
        World input(c.input, 6, 5);
        World output(c.output, 6, 5);
        // The simulated host refuses with an exception, not a PF_Err, so this cannot be confused
        // with an error returned by the effect.
        EXPECT_THROW(h.host.render(input, output), std::invalid_argument);
        EXPECT_THROW(h.host.renderFrame(input, output), std::invalid_argument);
        // This is a peak of renders running at once, so 0 means that none was ever started.
        EXPECT_EQ(h.host.maxConcurrentRenders(), 0) << "no render command was sent";
    }
}

TEST(PremiereHostProfile, SendsNoSmartRenderCommands) {
    ProfileHost h(hostsim::PremierePro());
    // The worlds are 8-bit on purpose. std::invalid_argument derives from std::logic_error, so
    // with a deeper world the depth check of the previous test could satisfy the expectations
    // below.
    World input(effect::PixelDepth::Bits8, 6, 5);
    World output(effect::PixelDepth::Bits8, 6, 5);
    EXPECT_THROW(h.host.smartRender(input, output), std::logic_error);
    EXPECT_THROW(h.host.smartRenderArea(input, PF_LRect{0, 0, 6, 5}), std::logic_error);
    PF_PreRenderOutput pre{};
    EXPECT_THROW(h.host.smartPreRender(PF_RenderRequest{}, PF_CheckoutResult{}, pre), std::logic_error);
    EXPECT_EQ(h.host.maxConcurrentRenders(), 0) << "no render command was sent";
}

struct ParamCase {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing; each
    // works only on the host it is given.
    void (*set)(hostsim::Host&);
};

// Settings that each change the frame in After Effects.
const ParamCase kParamCases[] = {
    {"factory settings", [](hostsim::Host&) {}},
    {"softness 100, key on the dark colour",
     [](hostsim::Host& host) {
         // The numbers are parameter indices: 2 is the softness, 3 switches the key on and 4 is
         // the key colour.
         host.setSlider(2, 100);
         host.setCheckbox(3, true);
         host.setColor(4, 20, 40, 60);
         host.setSlider(5, 9);
     }},
    {"softness 100, inverted key, threshold and bias raised",
     [](hostsim::Host& host) {
         // Checkbox 3 switches the key on as in the case above, and checkbox 6 inverts it.
         host.setSlider(1, 60);
         host.setSlider(2, 100);
         host.setSlider(7, 80);
         host.setCheckbox(3, true);
         host.setCheckbox(6, true);
         host.setColor(4, 230, 220, 210);
     }},
};

TEST(PremiereHostProfile, TheFramePassesThroughWhateverTheParameters) {
    for (const ParamCase& c : kParamCases) {
        SCOPED_TRACE(c.name);
        // The rows are 17 * 4 + 12 = 80 bytes long here and 17 * 4 + 40 = 108 in the output, for
        // 68 bytes of pixels each. A single block copy of the buffer would shift every row after
        // the first, so the pass-through has to respect both row lengths.
        World input(effect::PixelDepth::Bits8, 17, 13, 17 * 4 + 12);
        DrawStaircase(input);
        const Bytes before = input.bytes();

        ProfileHost premiere(hostsim::PremierePro());
        c.set(premiere.host);
        // Counted after the setup commands, so whatever suites they requested do not count against
        // the render.
        const size_t asked_before = premiere.host.requestLog().size();
        World output(effect::PixelDepth::Bits8, 17, 13, 17 * 4 + 40);
        ASSERT_EQ(premiere.host.renderFrame(input, output), PF_Err_NONE);
        EXPECT_EQ(output.pixelBytes(), input.pixelBytes());
        EXPECT_EQ(input.bytes(), before);
        // Equal pixels alone could also come from a loop inside the effect; the count shows that
        // the host's copy callback did the work, and did it once.
        EXPECT_EQ(premiere.host.worldCopies(), 1);
        const std::vector<std::string> log = premiere.host.requestLog();
        EXPECT_FALSE(AnyTransformSuiteRequest(log)) << ::testing::PrintToString(log);
        EXPECT_EQ(log.size(), asked_before) << "the render asks for no suite";
        EXPECT_TRUE(premiere.host.allSuitesReleased());
        EXPECT_EQ(premiere.host.liveWorlds(), 0);
        // No get_pixel_data16, which Premiere Pro lacks, either.
        EXPECT_EQ(premiere.host.badCalls(), 0) << ::testing::PrintToString(premiere.host.misuseLog());

        // The same settings do change the frame in After Effects.
        ProfileHost after_effects(hostsim::AfterEffects());
        c.set(after_effects.host);
        // The counter-check: if these settings left the frame alone in After Effects too, the
        // equality above would say nothing about Premiere Pro.
        World smoothed(effect::PixelDepth::Bits8, 17, 13);
        ASSERT_EQ(after_effects.host.render(input, smoothed), PF_Err_NONE);
        EXPECT_NE(smoothed.pixelBytes(), input.pixelBytes());
    }
}

TEST(PremiereHostProfile, AFailedUtilityCopyIsTheCommandsResult) {
    ProfileHost h(hostsim::PremierePro());
    // Softness and key are set as in a case that changes the frame in After Effects, so the copy
    // at the end is not just the effect of neutral settings.
    h.host.setSlider(2, 100);
    h.host.setCheckbox(3, true);
    World input(effect::PixelDepth::Bits8, 9, 7);
    DrawStaircase(input);
    World output(effect::PixelDepth::Bits8, 9, 7);
    h.host.failCallback(hostsim::Callback::UtilCopy, 0x1234);
    // The callback's own code has to come back as it is, not turned into a general error.
    EXPECT_EQ(h.host.render(input, output), 0x1234);
    // The failed call does not count as a copy, and the effect must not get one by calling again.
    EXPECT_EQ(h.host.worldCopies(), 0);
    EXPECT_TRUE(h.host.allSuitesReleased());
    EXPECT_EQ(h.host.liveWorlds(), 0);
    EXPECT_EQ(h.host.badCalls(), 0) << ::testing::PrintToString(h.host.misuseLog());

    // Nothing of the failure stays with the instance: the next frame passes.
    h.host.clearFaults();
    // The same host, instance and output are used again, so an error or a lock kept from the
    // failed frame would show here.
    ASSERT_EQ(h.host.render(input, output), PF_Err_NONE);
    EXPECT_EQ(output.pixelBytes(), input.pixelBytes());
}

// ---- PF_Cmd_GET_FLATTENED_SEQUENCE_DATA ---------------------------------------------

struct FlatCase {
    const char* name;
    bool renderEngine;
    std::optional<Bytes> loaded;  // the project's data for SEQUENCE_RESETUP; none: SETUP
    // Differs from `loaded` when re-setup does not take the project's value over, and from `copy`
    // when flattening reduces it.
    Bytes instance;               // the instance's data after (re)setup
    Bytes copy;                   // what the flattened copy holds
};

// The bytes are little-endian: {1, 3, 0, 0} is 1 + 3 * 256 = 0x301. The two 0x301 rows differ only
// in the render engine flag: without it the copy is reduced to 1, with it the value is kept whole.
// In the 0x207 row the low byte is 7, so the instance already holds 1 and the copy has nothing
// more to reduce.
const FlatCase kFlatCases[] = {
    {"new instance", false, std::nullopt, {1, 0, 0, 0}, {1, 0, 0, 0}},
    {"new instance, render engine", true, std::nullopt, {1, 0, 0, 0}, {1, 0, 0, 0}},
    // 0x00000301: its low byte is 1, so re-setup takes the value over.
    {"loaded 0x301", false, Bytes{1, 3, 0, 0}, {1, 3, 0, 0}, {1, 0, 0, 0}},
    {"loaded 0x301, render engine", true, Bytes{1, 3, 0, 0}, {1, 3, 0, 0}, {1, 3, 0, 0}},
    // A low byte other than 1 is not taken over: the instance holds 1.
    {"loaded 0x207, render engine", true, Bytes{7, 2, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}},
};

TEST(FlattenedSequenceData, IsANewHandleHoldingWhatAFlattenWouldSave) {
    for (const FlatCase& c : kFlatCases) {
        SCOPED_TRACE(c.name);
        testing::HostWithIni h;
        ASSERT_EQ(h.host.globalSetup(), PF_Err_NONE);
        // Set before the instance gets its data, so re-setup and the flattened copy see the same
        // kind of session.
        h.host.setRenderEngine(c.renderEngine);
        if (c.loaded) {
            // Stands in for a project being opened: the saved bytes are already in sequence_data
            // when the re-setup command arrives.
            h.host.inData().sequence_data = h.host.newHandleWithBytes(*c.loaded);
            ASSERT_EQ(h.host.sequenceResetup(), PF_Err_NONE);
        } else {
            ASSERT_EQ(h.host.sequenceSetup(), PF_Err_NONE);
        }
        // Read only after (re)setup, since the command may have put another handle in place of the
        // loaded one.
        const PF_Handle own = h.host.inData().sequence_data;
        ASSERT_NE(own, nullptr);
        ASSERT_EQ(h.host.handleBytes(own), c.instance);
        // The baseline for the count of 2 below. It also shows that a loaded handle which was
        // replaced has been disposed of.
        ASSERT_EQ(h.host.liveHandles(), 1);

        PF_Handle flat = nullptr;
        ASSERT_EQ(h.host.getFlattenedSequenceData(flat), PF_Err_NONE);
        ASSERT_NE(flat, nullptr);
        EXPECT_NE(flat, own);
        EXPECT_TRUE(h.host.isLiveHandle(flat));
        EXPECT_EQ(h.host.handleBytes(flat), c.copy);
        // The instance keeps its own handle, unchanged.
        EXPECT_EQ(h.host.inData().sequence_data, own);
        EXPECT_TRUE(h.host.isLiveHandle(own));
        // For 0x301 outside the render engine the copy is {1, 0, 0, 0} while the instance still
        // has to hold {1, 3, 0, 0}, so reducing the value in place would be caught here.
        EXPECT_EQ(h.host.handleBytes(own), c.instance);
        EXPECT_EQ(h.host.liveHandles(), 2);
        EXPECT_EQ(h.host.lockedHandles(), 0);

        // Each request gets a copy of its own.
        PF_Handle again = nullptr;
        ASSERT_EQ(h.host.getFlattenedSequenceData(again), PF_Err_NONE);
        EXPECT_NE(again, flat);
        EXPECT_NE(again, own);
        EXPECT_EQ(h.host.handleBytes(again), c.copy);
        // The first copy is read again after the second request, which must neither reuse nor
        // change it.
        EXPECT_EQ(h.host.handleBytes(flat), c.copy);

        // A project saved either way holds the same bytes.
        ASSERT_EQ(h.host.sequenceFlatten(), PF_Err_NONE);
        // The flatten comes last because it may change the instance's data, and the checks above
        // need that data as it was. The handle is read anew from in_data, as the command may have
        // replaced it.
        EXPECT_EQ(h.host.handleBytes(h.host.inData().sequence_data), c.copy);

        EXPECT_EQ(h.host.lockedHandles(), 0);
        EXPECT_TRUE(h.host.allSuitesReleased());
        EXPECT_EQ(h.host.badCalls(), 0) << ::testing::PrintToString(h.host.misuseLog());
    }
}

TEST(FlattenedSequenceData, WithoutSequenceDataIs512AndAllocatesNothing) {
    testing::HostWithIni h;
    ASSERT_EQ(h.host.globalSetup(), PF_Err_NONE);
    ASSERT_EQ(h.host.inData().sequence_data, nullptr);
    // Starts as a non-null value so that the null expected below has to come from the call. Only
    // the value of the address matters.
    PF_Handle flat = reinterpret_cast<PF_Handle>(&h);
    EXPECT_EQ(h.host.getFlattenedSequenceData(flat), PF_Err_INTERNAL_STRUCT_DAMAGED);
    EXPECT_EQ(flat, nullptr);
    // Counts allocations ever made, so a handle that was created and freed again would show here,
    // though not in liveHandles.
    EXPECT_EQ(h.host.handleAllocations(), 0);
    EXPECT_EQ(h.host.liveHandles(), 0);
    EXPECT_TRUE(h.host.allSuitesReleased());
}

// Every case starts from the same loaded instance and breaks one step of the command. Afterwards
// the handle, its bytes and the handle and lock counts have to be as they were before it.
TEST(FlattenedSequenceData, AFailureLeavesTheInstanceAsItWasAndNoCopyBehind) {
    struct Case {
        const char* name;
        void (*fault)(hostsim::Host&);
        PF_Err result;
    };
    // The two lock cases rest on an order: the instance's handle is locked first and the new one
    // second. failHandleLock() hits the first lock, failHandleLock(1) lets one succeed and hits
    // the next. In the latter case the new handle already exists and the instance's is locked, so
    // there is the most to undo.
    const Case cases[] = {
        {"no new handle", [](hostsim::Host& host) { host.failHandleNew(); }, PF_Err_OUT_OF_MEMORY},
        {"instance's handle unlockable", [](hostsim::Host& host) { host.failHandleLock(); },
         PF_Err_INTERNAL_STRUCT_DAMAGED},
        {"new handle unlockable", [](hostsim::Host& host) { host.failHandleLock(1); }, PF_Err_INTERNAL_STRUCT_DAMAGED},
        {"app suite refused", [](hostsim::Host& host) { host.refuseSuite(kPFAppSuite, 6); }, PF_Err_BAD_CALLBACK_PARAM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::HostWithIni h;
        ASSERT_EQ(h.host.globalSetup(), PF_Err_NONE);
        h.host.setRenderEngine(true);
        // {1, 3, 0, 0} differs from the {1, 0, 0, 0} of a new instance, so data that was reset
        // during the failure would not pass for unchanged.
        h.host.inData().sequence_data = h.host.newHandleWithBytes({1, 3, 0, 0});
        ASSERT_EQ(h.host.sequenceResetup(), PF_Err_NONE);
        const PF_Handle own = h.host.inData().sequence_data;
        // Set only after the setup commands, so the fault meets the flatten request and not the
        // re-setup.
        c.fault(h.host);
        PF_Handle flat = nullptr;
        EXPECT_EQ(h.host.getFlattenedSequenceData(flat), c.result);
        EXPECT_EQ(flat, nullptr);
        // Faults are lifted before the state is inspected, so the checks run on a host that works
        // normally.
        h.host.clearFaults();
        EXPECT_EQ(h.host.inData().sequence_data, own);
        EXPECT_EQ(h.host.handleBytes(own), (Bytes{1, 3, 0, 0}));
        // Only the instance's own handle may be left; where the new one was created before the
        // failure, the effect has to have disposed of it.
        EXPECT_EQ(h.host.liveHandles(), 1);
        EXPECT_EQ(h.host.lockedHandles(), 0);
        EXPECT_TRUE(h.host.allSuitesReleased());
    }
}

TEST(FlattenedSequenceData, OnlyAfterEffectsCC2015AndLaterSendIt) {
    struct Case {
        HostProfile profile;
        bool sends;
    };
    // 13.4 and 13.5 sit on either side of the limit, so a comparison that is off by one version
    // fails one of the two cases.
    for (const Case& c : {Case{hostsim::PremierePro(), false}, Case{hostsim::AfterEffects(13, 4), false},
                          Case{hostsim::AfterEffects(13, 5), true}, Case{hostsim::AfterEffects(), true}}) {
        SCOPED_TRACE(c.profile.name + " " + std::to_string(c.profile.version.major) + "." +
                     std::to_string(c.profile.version.minor));
        ProfileHost h(c.profile);
        const PF_Handle own = h.host.inData().sequence_data;
        ASSERT_NE(own, nullptr);
        PF_Handle flat = nullptr;
        if (c.sends) {
            EXPECT_EQ(h.host.getFlattenedSequenceData(flat), PF_Err_NONE);
            EXPECT_NE(flat, nullptr);
        } else {
            // Taken just before the request. An unchanged log, together with the single live
            // handle, supports that the host refused by itself and the command never reached the
            // effect.
            const size_t asked = h.host.requestLog().size();
            EXPECT_THROW(h.host.getFlattenedSequenceData(flat), std::logic_error);
            EXPECT_EQ(flat, nullptr);
            EXPECT_EQ(h.host.requestLog().size(), asked) << "the effect was not called";
            EXPECT_EQ(h.host.liveHandles(), 1);
        }
        // Holds on both branches: whether the request was answered or refused, the instance keeps
        // its handle and the {1, 0, 0, 0} it got from SEQUENCE_SETUP.
        EXPECT_EQ(h.host.inData().sequence_data, own);
        EXPECT_EQ(h.host.handleBytes(own), (Bytes{1, 0, 0, 0}));
    }
}

}  // namespace
}  // namespace lunsen
