// The effect's ranges and defaults as the renderer learns them from the
// plug-in's parameter setup: what the plug-in registers, the checks made
// against it, and defaults that follow the plug-in's stored defaults.
#include <fstream>

#include "cli/cli_errors.h"
#include "cli/effect_instance.h"
#include "cli/render_options.h"
#include "cli_harness.h"

namespace cli_test {
namespace {

namespace fs = std::filesystem;
using namespace lunsen::cli;

// Loads the built plug-in and compares what its parameter setup yields with numbers spelled out
// here, so a changed range or default in the plug-in fails this test until the table follows.
TEST(EffectControls, AreWhatThePluginRegisters) {
    const hostsim::PluginLibrary library(LUNSEN_PLUGIN_PATH);
    const EffectControls controls = LearnEffectControls(library);
    struct Row {
        ParamId id;
        int low, high, dephault;
    };
    for (const Row& row : {Row{kIdColorThreshold, 1, 255, 10}, Row{kIdSoftness, 0, 100, 70}, Row{kIdBias, 0, 100, 0},
                           Row{kIdColorkeyThreshold, 0, 255, 0}}) {
        const ParamDefinition& d = controls.Get(row.id, PF_Param_SLIDER);
        EXPECT_EQ(d.validMin, row.low) << row.id;
        EXPECT_EQ(d.validMax, row.high) << row.id;
        EXPECT_EQ(d.dephault, row.dephault) << row.id;
    }
    EXPECT_EQ(controls.Get(kIdKeyColor, PF_Param_COLOR).colour, (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(controls.Get(kIdColorkeyEnable, PF_Param_CHECKBOX).dephault, 0);
    EXPECT_EQ(controls.Get(kIdColorkeyInvert, PF_Param_CHECKBOX).dephault, 0);
    // Get needs both the id and the kind to match: softness exists, but as a slider, so asking for
    // it as a checkbox throws instead of returning the slider's numbers.
    EXPECT_THROW(controls.Get(kIdSoftness, PF_Param_CHECKBOX), std::out_of_range);
}

// Another plug-in's ranges and defaults, to show that none are the renderer's own.
EffectControls Narrow() {
    // Fields are id, kind, lowest, highest, default and colour. All four slider defaults differ
    // from the plug-in's, such as softness 15 in 10..20 against 70 in 0..100, so a number built
    // into the renderer would show as a mismatch.
    return EffectControls({{kIdColorThreshold, PF_Param_SLIDER, 5, 9, 6, {}},
                           {kIdSoftness, PF_Param_SLIDER, 10, 20, 15, {}},
                           {kIdBias, PF_Param_SLIDER, -3, 3, -1, {}},
                           {kIdColorkeyEnable, PF_Param_CHECKBOX, 0, 0, 1, {}},
                           {kIdKeyColor, PF_Param_COLOR, 0, 0, 0, {1, 2, 3}},
                           {kIdColorkeyThreshold, PF_Param_SLIDER, 0, 7, 4, {}},
                           {kIdColorkeyInvert, PF_Param_CHECKBOX, 0, 0, 0, {}}});
}

// Parses without the controls, then checks and fills in the values against Narrow(). The two
// operands are there because render needs IN and OUT. A UsageError from either step passes to the
// caller, which the table of refusals below relies on.
EffectValues Resolve(const std::vector<std::string>& effectArgs) {
    std::vector<std::string> args{"in.png", "out.png"};
    args.insert(args.end(), effectArgs.begin(), effectArgs.end());
    RenderOptions options = ParseRenderOptions(args);
    ResolveEffectValues(options, Narrow());
    return options.effect;
}

TEST(EffectControls, RangesAndDefaultsComeFromTheControls) {
    const EffectValues d = Resolve({});
    EXPECT_EQ(d.threshold, 6);
    EXPECT_EQ(d.softness, 15);
    EXPECT_EQ(d.bias, -1);
    EXPECT_TRUE(d.keyEnable);
    // Packs the three components into one number: 1 * 10000 + 2 * 100 + 3 = 10203.
    EXPECT_EQ(d.keyRed * 10000 + d.keyGreen * 100 + d.keyBlue, 10203);
    EXPECT_EQ(d.keyThreshold, 4);
    EXPECT_FALSE(d.keyInvert);
    // The key is on by default here, so these need no --key.
    EXPECT_EQ(Resolve({"--bias", "-3", "--key-threshold", "7", "--invert"}).bias, -3);

    struct Row {
        std::vector<std::string> args;
        std::string message;
    };
    // The first row's 10 is the plug-in's own default threshold, yet it is refused here because
    // these controls end at 9.
    const Row rows[] = {
        {{"--threshold", "10"}, "lunsen: --threshold must be 5..9 (got 10)"},
        {{"--threshold", "4"}, "lunsen: --threshold must be 5..9 (got 4)"},
        {{"--softness", "21"}, "lunsen: --softness must be 10..20 (got 21)"},
        {{"--softness=x"}, "lunsen: --softness needs a whole number 10..20 (got 'x')"},
        {{"--bias", "4"}, "lunsen: --bias must be -3..3 (got 4)"},
        {{"--key-threshold", "8"}, "lunsen: --key-threshold must be 0..7 (got 8)"},
    };
    for (const Row& row : rows) {
        try {
            Resolve(row.args);
            // Reached only when Resolve did not throw; without it, an accepted value would pass
            // unnoticed.
            ADD_FAILURE() << row.message;
        } catch (const UsageError& e) {
            EXPECT_EQ(std::string(e.what()), row.message);
        }
    }
}

TEST(EffectControls, APluginWithoutTheParametersIsRefused) {
    try {
        (void)EffectControls({{kIdSoftness, PF_Param_SLIDER, 0, 100, 70, {}}}).Defaults();
        ADD_FAILURE() << "no threshold slider";
    } catch (const std::out_of_range& e) {
        EXPECT_EQ(std::string(e.what()), "no slider with id 1");
    }
}

// The plug-in's stored defaults (lunsen.ini beside it) are the defaults it
// registers, so they are the renderer's too: in --help and in the pixels.
class StoredDefaults : public ScratchTest {};

TEST_F(StoredDefaults, AreTheRenderersDefaults) {
    // The plug-in gets a folder of its own, so that the lunsen.ini beside it does not affect the
    // built plug-in that RunRender uses.
    fs::create_directory(dir_ / "plugin");
    const std::string plugin = (dir_ / "plugin" / "lunsen.so").string();
    fs::copy_file(LUNSEN_PLUGIN_PATH, plugin);
    std::ofstream(dir_ / "plugin" / "lunsen.ini") << "[defaults]\nColorThreshold=20\nSoftness=40\n";

    const CliRun help = RunLunsen({"render", "--help", "--plugin", plugin});
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_NE(help.out.find("pixels form an edge (default 20)"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("0 turns smoothing off (default 40)"), std::string::npos) << help.out;

    WritePicture(Path("in.png"), CelPicture<uint8_t>(40, 24, 4));
    // RunLunsen instead of RunRender, which would set --plugin to the built plug-in.
    const CliRun stored = RunLunsen({"render", Path("in.png"), Path("stored.png"), "--plugin", plugin});
    ASSERT_EQ(stored.status, 0) << stored.err;
    const CliRun given = RunRender({Path("in.png"), Path("given.png"), "--threshold", "20", "--softness", "40"});
    ASSERT_EQ(given.status, 0) << given.err;
    const CliRun factory = RunRender({Path("in.png"), Path("factory.png")});
    ASSERT_EQ(factory.status, 0) << factory.err;
    EXPECT_EQ(ReadPicture<uint8_t>(Path("stored.png")).samples, ReadPicture<uint8_t>(Path("given.png")).samples);
    // Shows that 20 and 40 change this picture at all; otherwise the equality above would hold
    // even if the stored defaults were ignored.
    EXPECT_NE(ReadPicture<uint8_t>(Path("stored.png")).samples, ReadPicture<uint8_t>(Path("factory.png")).samples);
}

}  // namespace
}  // namespace cli_test
