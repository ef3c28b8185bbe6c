// The program's face: --help, render --help, --version, and the version
// word the plug-in reports.
#include "cli/effect_instance.h"
#include "cli/plugin_version.h"
#include "cli_harness.h"
#include "hostbase/plugin_identity.h"
#include "version/lunsen_version.h"

namespace cli_test {
namespace {

using lunsen::PackVersion;
using lunsen::cli::DecodePluginVersion;
using lunsen::cli::FormatPluginVersion;

// Words packed as the plug-in packs its own; stage 3 is a release.
TEST(PluginVersion, DecodesThePackedWord) {
    // Stage 3 adds no word to the text, while 2 gives beta, 1 alpha and 0 develop, so these rows
    // cover each stage value from 0 to 3.
    EXPECT_EQ(FormatPluginVersion(PackVersion(1, 0, 9, 3, 5)), "1.0.9 (build 5)");
    EXPECT_EQ(FormatPluginVersion(PackVersion(2, 3, 1, 2, 17)), "2.3.1 beta (build 17)");
    EXPECT_EQ(FormatPluginVersion(PackVersion(0, 0, 0, 0, 0)), "0.0.0 develop (build 0)");
    EXPECT_EQ(FormatPluginVersion(PackVersion(1, 0, 0, 1, 511)), "1.0.0 alpha (build 511)");
    // The numbers are all one below a power of two: 8191 is 2^13 - 1, 15 is 2^4 - 1 and 511 is 2^9
    // - 1. A decoder that lost a high bit of one part, or let it run into its neighbour, would
    // change this text.
    EXPECT_EQ(FormatPluginVersion(PackVersion(8191, 15, 15, 3, 511)), "8191.15.15 (build 511)");
}

// The plug-in's own word gives back the parts of the build's version.
TEST(PluginVersion, ThePluginsWordDecodesToTheBuildsVersion) {
    namespace v = lunsen::version;
    // The parts are compared one by one before the text is, so a failure shows which part of the
    // word went wrong.
    const lunsen::cli::PluginVersion parts = DecodePluginVersion(lunsen::kPluginVersion);
    EXPECT_EQ(parts.major, v::kMajor);
    EXPECT_EQ(parts.minor, v::kMinor);
    EXPECT_EQ(parts.bugfix, v::kBugfix);
    EXPECT_EQ(parts.stage, v::kStage);
    EXPECT_EQ(parts.build, v::kBuild);
    // rfind with position 0 can match only at the start, which makes this a prefix test. The space
    // after kText matters: without it a text of 1.0.1 would also accept 1.0.10. What follows, the
    // stage word and the build, is left open.
    EXPECT_EQ(FormatPluginVersion(lunsen::kPluginVersion).rfind(std::string(v::kText) + " ", 0), 0u);
}

// The plug-in's error codes as the renderer names them; 516 comes from a
// missing host suite and also from a frame the kernels cannot use.
TEST(PluginErrors, DescribedByWhatGivesThem) {
    // With a null message the text ends after the meaning of the code, with no trailing colon.
    EXPECT_EQ(lunsen::cli::DescribePluginError(PF_Err_OUT_OF_MEMORY, nullptr), "error 4 (out of memory)");
    EXPECT_EQ(lunsen::cli::DescribePluginError(PF_Err_BAD_CALLBACK_PARAM, nullptr),
              "error 516 (bad callback parameter: a host suite missing, or a frame the effect cannot use)");
    // A message from the plug-in is appended after a colon and a space, and the general meaning
    // stays in front of it.
    EXPECT_EQ(lunsen::cli::DescribePluginError(PF_Err_BAD_CALLBACK_PARAM, "Couldn't load suite."),
              "error 516 (bad callback parameter: a host suite missing, or a frame the effect cannot use): Couldn't "
              "load suite.");
}

TEST(Program, VersionNamesLunsenAndThePlugin) {
    const CliRun run = RunLunsen({"--version", "--plugin", LUNSEN_PLUGIN_PATH});
    EXPECT_EQ(run.status, 0) << run.err;
    // The whole output is compared, so the order of the two lines, the path exactly as given and
    // the final newline are all fixed here.
    EXPECT_EQ(run.out, std::string("lunsen ") + lunsen::version::kText + "\nplug-in " +
                           FormatPluginVersion(lunsen::kPluginVersion) + " at " + LUNSEN_PLUGIN_PATH + "\n");
    EXPECT_EQ(run.err, "");
}

TEST(Program, HelpTextsGoToStdout) {
    const CliRun main = RunLunsen({"--help"});
    EXPECT_EQ(main.status, 0);
    // Only the opening line of the main help is pinned, which leaves the rest of its wording free
    // to change.
    EXPECT_EQ(main.out.rfind("Usage: lunsen render IN OUT [OPTIONS]\n", 0), 0u);
    EXPECT_NE(main.out.find("Exit status"), std::string::npos);
    const CliRun render = RunLunsen({"render", "--help"});
    EXPECT_EQ(render.status, 0);
    // Every option is described, with its range where it has one.
    for (const char* text :
         {"--threshold N", "1..255",          "(default 10)",  "--softness N",    "0..100",
          "(default 70)",  "--bias N",        "--key R,G,B",   "'#RRGGBB'",       "--key-threshold N",
          "--invert",      "--depth 8|16|32", "--straight",    "--premultiplied", "--frames A-B",
          "--jobs N",      "--compare FILE",  "--plugin PATH", "--quiet",         "--factory-defaults",
          "Examples:",     "Exit status:"})
        EXPECT_NE(render.out.find(text), std::string::npos) << text;
    // Status 0 rather than the usage status 2 shows that -h is honoured even after two operands.
    EXPECT_EQ(RunLunsen({"render", "a.png", "b.png", "-h"}).status, 0) << "help wins over operands";
}

TEST(Program, UsageMistakesAtTheTop) {
    struct Row {
        std::vector<std::string> args;
        std::string line;
    };
    // The first row has no arguments at all, so it covers a bare call of the program.
    const Row rows[] = {
        {{}, "lunsen: usage: lunsen render IN OUT [OPTIONS]; see 'lunsen --help'"},
        {{"draw"}, "lunsen: unknown command 'draw'; see 'lunsen --help'"},
        {{"--colour"}, "lunsen: unknown option '--colour'; see 'lunsen --help'"},
        {{"--version", "extra"}, "lunsen: --version takes only --plugin PATH (got 'extra')"},
    };
    for (const Row& row : rows) {
        const CliRun run = RunLunsen(row.args);
        EXPECT_EQ(run.status, 2);
        // Comparing with a list of one line also fails when a second line, such as a full usage
        // text, follows the message.
        EXPECT_EQ(run.errLines(), std::vector<std::string>{row.line});
    }
}

}  // namespace
}  // namespace cli_test
