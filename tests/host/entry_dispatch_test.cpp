// EntryPointFunc's dispatch: unlisted commands do nothing, every listed
// command but two needs the host's basic suite, and GLOBAL_SETUP writes the
// version and flag words.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "hostbase/plugin_identity.h"
#include "hostsim/hostsim.h"

// Declared here with C linkage, so the tests call the entry point linked into the test binary;
// only the last test goes through a loaded library.
extern "C" PF_Err EntryPointFunc(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                                 PF_LayerDef* output, void* extra);

namespace {
using hostsim::Host;
using hostsim::World;
using lunsen::effect::PixelDepth;

// Fills a record with a byte pattern, so that any write shows.
template <class Record>
void Poison(Record& record) {
    // 0xA5 is not zero, so a handler that clears a field shows up as well as one that sets it.
    // Pointers in the record turn into garbage, so a handler must not follow them.
    std::memset(static_cast<void*>(&record), 0xA5, sizeof record);
}

// Copies the whole object representation, padding included, into a vector. The snapshot stays as
// it was when the record is written later, and gtest can compare two of them by value.
template <class Record>
std::vector<uint8_t> BytesOf(const Record& record) {
    const auto* p = reinterpret_cast<const uint8_t*>(&record);
    return std::vector<uint8_t>(p, p + sizeof record);
}

class UnlistedCommand : public testing::TestWithParam<PF_Cmd> {};

TEST_P(UnlistedCommand, ReturnsNoneWithoutLookingAtItsArguments) {
    // With every pointer null, a read through one of them would crash the test instead of
    // returning PF_Err_NONE, so the command has to be ruled out first.
    EXPECT_EQ(EntryPointFunc(GetParam(), nullptr, nullptr, nullptr, nullptr, nullptr), PF_Err_NONE);
}

TEST_P(UnlistedCommand, TouchesNothing) {
    Host host(EntryPointFunc);
    // This handle is the one expected in liveHandles() at the end: a command that freed the
    // sequence data would leave 0. It does not count in handleAllocations(), which stays 0.
    host.inData().sequence_data = host.newHandleWithBytes({1, 0, 0, 0});
    Poison(host.outData());
    World input(PixelDepth::Bits8, 4, 4), output(PixelDepth::Bits8, 4, 4);
    std::fill(output.bytes().begin(), output.bytes().end(), uint8_t{0x5A});
    // Copies the layer record, not the world, so `input` has to stay alive until the call is over.
    host.params()[0].u.ld = *input.def();
    uint8_t extra[256];
    std::memset(extra, 0x3C, sizeof extra);

    // Snapshots come after all the preparation, because setting sequence_data and poisoning
    // out_data change the same records.
    const std::vector<uint8_t> in_before = BytesOf(host.inData());
    const std::vector<uint8_t> out_before = BytesOf(host.outData());
    const std::vector<uint8_t> output_before = output.bytes();
    const std::vector<uint8_t> extra_before(extra, extra + sizeof extra);

    EXPECT_EQ(host.call(GetParam(), nullptr, output.def(), extra), PF_Err_NONE);
    EXPECT_EQ(BytesOf(host.inData()), in_before);
    EXPECT_EQ(BytesOf(host.outData()), out_before);
    EXPECT_EQ(output.bytes(), output_before);
    EXPECT_EQ(std::vector<uint8_t>(extra, extra + sizeof extra), extra_before);
    EXPECT_TRUE(host.requestLog().empty());
    EXPECT_EQ(host.handleAllocations(), 0);
    EXPECT_EQ(host.liveHandles(), 1);
    EXPECT_EQ(host.paramCheckouts(), 0);
}

// Besides the named commands, the raw numbers probe the dispatch at its limits: negative codes and
// INT_MIN would slip past a check of the upper bound alone, and 0x10000 would become 0 if the code
// were narrowed to 16 bits.
INSTANTIATE_TEST_SUITE_P(Codes, UnlistedCommand,
                         testing::Values(PF_Cmd_UNUSED_0, PF_Cmd_GLOBAL_SETDOWN, PF_Cmd_FRAME_SETUP,
                                         PF_Cmd_FRAME_SETDOWN, PF_Cmd_EVENT, PF_Cmd_GET_EXTERNAL_DEPENDENCIES,
                                         PF_Cmd_COMPLETELY_GENERAL, PF_Cmd_AUDIO_RENDER, PF_Cmd_AUDIO_SETUP,
                                         PF_Cmd_AUDIO_SETDOWN, PF_Cmd_ARBITRARY_CALLBACK, 25, 26, 100, 0x10000, INT_MAX,
                                         -1, -2, -24, INT_MIN));

// The extra records a host passes with the commands that take one; with no
// basic suite none of them may be looked at.
struct Extras {
    // `pre` and `render` hold the addresses of their sibling members, so a copied Extras would
    // still point into the original. Pass it by reference.
    PF_PreRenderInput preInput{};
    PF_PreRenderOutput preOutput{};
    PF_PreRenderCallbacks preCallbacks{};
    PF_PreRenderExtra pre{&preInput, &preOutput, &preCallbacks};
    PF_SmartRenderInput renderInput{};
    PF_SmartRenderCallbacks renderCallbacks{};
    PF_SmartRenderExtra render{&renderInput, &renderCallbacks};
    PF_ParamIndex changed = 1;
};

// The result points into `extras`, which must outlive the call. Commands that fall to the default
// get a null extra.
void* ExtraFor(PF_Cmd cmd, Extras& extras) {
    switch (cmd) {
    case PF_Cmd_SMART_PRE_RENDER: return &extras.pre;
    case PF_Cmd_SMART_RENDER: return &extras.render;
    case PF_Cmd_USER_CHANGED_PARAM: return &extras.changed;
    default: return nullptr;
    }
}

class WithoutBasicSuite : public testing::TestWithParam<PF_Cmd> {};

TEST_P(WithoutBasicSuite, FailsWith516BeforeDoingAnything) {
    Host host(EntryPointFunc);
    // SEQUENCE_SETDOWN fails here only because there is sequence data to dispose of; without it
    // the command succeeds, as the test after the instantiation checks.
    host.inData().sequence_data = host.newHandleWithBytes({1, 0, 0, 0});
    host.setBasicSuiteNull(true);
    Poison(host.outData());
    const std::vector<uint8_t> out_before = BytesOf(host.outData());
    World input(PixelDepth::Bits8, 4, 4), output(PixelDepth::Bits8, 4, 4);
    host.params()[0].u.ld = *input.def();
    Extras extras;
    const std::vector<uint8_t> pre_output_before = BytesOf(extras.preOutput);

    EXPECT_EQ(host.call(GetParam(), nullptr, output.def(), ExtraFor(GetParam(), extras)), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(BytesOf(host.outData()), out_before) << "nothing is written to out_data";
    EXPECT_EQ(BytesOf(extras.preOutput), pre_output_before);
    EXPECT_EQ(host.handleAllocations(), 0);
    EXPECT_EQ(host.liveHandles(), 1);
    EXPECT_TRUE(host.uiUpdates().empty());
    EXPECT_EQ(host.paramCheckouts(), 0);
    // The host starts with one parameter, the input layer, so a size of 1 shows that PARAMS_SETUP
    // added none.
    EXPECT_EQ(host.params().size(), 1u);
}

// PF_Cmd_QUERY_DYNAMIC_FLAGS is absent because it succeeds without the suite. A newly dispatched
// command that needs the suite belongs in this list and not among the unlisted codes.
INSTANTIATE_TEST_SUITE_P(ListedCommands, WithoutBasicSuite,
                         testing::Values(PF_Cmd_ABOUT, PF_Cmd_GLOBAL_SETUP, PF_Cmd_PARAMS_SETUP, PF_Cmd_SEQUENCE_SETUP,
                                         PF_Cmd_SEQUENCE_RESETUP, PF_Cmd_SEQUENCE_FLATTEN, PF_Cmd_SEQUENCE_SETDOWN,
                                         PF_Cmd_DO_DIALOG, PF_Cmd_RENDER, PF_Cmd_USER_CHANGED_PARAM,
                                         PF_Cmd_UPDATE_PARAMS_UI, PF_Cmd_SMART_PRE_RENDER, PF_Cmd_SMART_RENDER));

// A plain TEST, reported as WithoutBasicSuite, while the parameterized cases run as
// ListedCommands/WithoutBasicSuite; a test filter has to match both names. The two calls share one
// host, so the final comparison covers both.
TEST(WithoutBasicSuite, SetdownWithoutSequenceDataAndDynamicFlagsStillSucceed) {
    Host host(EntryPointFunc);
    host.setBasicSuiteNull(true);
    Poison(host.outData());
    const std::vector<uint8_t> out_before = BytesOf(host.outData());
    EXPECT_EQ(host.call(PF_Cmd_SEQUENCE_SETDOWN), PF_Err_NONE);
    EXPECT_EQ(host.call(PF_Cmd_QUERY_DYNAMIC_FLAGS), PF_Err_NONE);
    EXPECT_EQ(BytesOf(host.outData()), out_before);
}

TEST(DynamicFlags, ChangeNoFlag) {
    Host host(EntryPointFunc);
    // out_flags2 differs from the word GLOBAL_SETUP writes (0x08801419), so a handler that simply
    // wrote the setup's flags again would be caught.
    host.outData().out_flags = 0x06000030;
    host.outData().out_flags2 = 0x00001419;
    const std::vector<uint8_t> out_before = BytesOf(host.outData());
    EXPECT_EQ(host.call(PF_Cmd_QUERY_DYNAMIC_FLAGS), PF_Err_NONE);
    EXPECT_EQ(BytesOf(host.outData()), out_before);
    EXPECT_TRUE(host.requestLog().empty());
}

// GLOBAL_SETUP writes the three words and nothing else, and asks for no suite.
void ExpectGlobalSetup(PF_EntryPointFunc entry) {
    Host host(entry);
    Poison(host.outData());
    // Taken from the poisoned record, so each byte outside the three words set below is still
    // 0xA5, and the full comparison fails on any further write.
    PF_OutData expected = host.outData();
    expected.my_version = lunsen::kPluginVersion;
    expected.out_flags = 0x06000030;
    expected.out_flags2 = 0x08801419;
    ASSERT_EQ(host.call(PF_Cmd_GLOBAL_SETUP), PF_Err_NONE);
    // The separate checks name the field that is wrong; the byte comparison after them only tells
    // that something differs.
    EXPECT_EQ(host.outData().my_version, lunsen::kPluginVersion);
    EXPECT_EQ(host.outData().out_flags, 0x06000030);
    EXPECT_EQ(host.outData().out_flags2, 0x08801419);
    EXPECT_EQ(BytesOf(host.outData()), BytesOf(expected));
    EXPECT_TRUE(host.requestLog().empty());
    EXPECT_TRUE(host.releaseLog().empty());
}

TEST(GlobalSetup, WritesVersionAndFlagWordsExactly) { ExpectGlobalSetup(EntryPointFunc); }

TEST(GlobalSetup, TheLoadedPluginAnswersTheSame) {
    // `library` stays in scope until the helper has returned and its host is gone, so the entry
    // pointer is used only while the plug-in is loaded.
    hostsim::PluginLibrary library(LUNSEN_PLUGIN_PATH);
    ExpectGlobalSetup(library.entry());
}

}  // namespace
