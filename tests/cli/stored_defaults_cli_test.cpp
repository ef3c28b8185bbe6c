// The renderer and the plug-in's INI file (lunsen.ini beside it): stored
// values outside their controls' ranges are not used, one line says what the
// file set, messages about a key the file turned on name the file, and
// --factory-defaults renders as if there were no file.
#include <algorithm>
#include <fstream>
#include <iterator>

#include "cli/stored_defaults.h"
#include "cli_harness.h"

namespace cli_test {
namespace {

namespace fs = std::filesystem;

// Reads the file unparsed, so two renders can be compared byte for byte. A file that can't be
// opened gives an empty string, not an error, and two missing files would compare equal; the exit
// status of a render has to be checked as well.
std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // istreambuf_iterator hands over raw characters, whitespace included, and the
    // default-constructed one marks the end of the stream.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A copy of the plug-in in a folder of its own, with or without an INI file.
class StoredDefaultsCli : public ScratchTest {
protected:
    // The base class goes first because the paths below build on dir_. The plug-in is copied since
    // its INI file is looked for beside it: a private folder lets a test write settings that no
    // other render picks up. No INI file is written here, so a test starts without one.
    void SetUp() override {
        ScratchTest::SetUp();
        plugin_ = (dir_ / "plugin" / "lunsen.so").string();
        ini_ = (dir_ / "plugin" / "lunsen.ini").string();
        fs::create_directory(dir_ / "plugin");
        fs::copy_file(LUNSEN_PLUGIN_PATH, plugin_);
        WritePicture(Path("in.png"), CelPicture<uint8_t>(40, 24, 3));
    }
    // Replaces whatever the file held. The stream is a temporary that closes at the end of the
    // statement, so the text is on disk before the next run starts.
    void WriteIni(const std::string& text) const { std::ofstream(ini_, std::ios::binary) << text; }
    // Takes the arguments by value because it wraps them: "render" in front, the private plug-in
    // copy at the end. Going through this copy is what brings the INI file into play.
    CliRun Render(std::vector<std::string> args) const {
        args.insert(args.begin(), "render");
        args.insert(args.end(), {"--plugin", plugin_});
        return RunLunsen(args);
    }
    // The same picture through the same plug-in with no INI file beside it.
    std::string FactoryRender(const std::string& name, std::vector<std::string> args = {}) {
        // May run more than once in a test: create_directory accepts an existing folder, but
        // copy_file would throw on an existing file, hence the check below.
        fs::create_directory(dir_ / "bare");
        const std::string bare = (dir_ / "bare" / "lunsen.so").string();
        if (!fs::exists(bare)) fs::copy_file(LUNSEN_PLUGIN_PATH, bare);
        // Extra options end up between the file names and --plugin: {"--softness", "30"} becomes
        // render, in.png, the output name, --softness 30, --plugin and the bare copy.
        args.insert(args.begin(), {"render", Path("in.png"), Path(name)});
        args.insert(args.end(), {"--plugin", bare});
        const CliRun run = RunLunsen(args);
        // EXPECT rather than ASSERT, because GoogleTest's fatal assertions return without a value
        // and this function returns a string. The test therefore carries on after a failure here.
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        return FileBytes(Path(name));
    }
    std::string plugin_;
    std::string ini_;
};

// ---- values outside the ranges ---------------------------------------------

struct IgnoredCase {
    std::string ini;   // the file, one value outside its range
    std::string help;  // what --help shows for it: the factory value (empty: not shown)
    // Also part of the expected message: it must match the text after "ignores " to the letter,
    // range included.
    std::string item;  // the value, for the test's name
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of its
// type. Without it a failing case would be shown as a dump of the struct's bytes.
void PrintTo(const IgnoredCase& c, std::ostream* os) { *os << c.item; }

// Each table has a parameter type of its own and so needs its own class; the fixture's helpers are
// shared through the first base.
class IgnoredValue : public StoredDefaultsCli, public ::testing::WithParamInterface<IgnoredCase> {};

// Checks one bad value from three sides: the default that --help prints, the message of a real
// render, and the bytes of the picture it writes.
TEST_P(IgnoredValue, LeavesTheFactoryValueInHelpAndPixels) {
    const IgnoredCase& c = GetParam();
    WriteIni(c.ini);
    const CliRun help = RunLunsen({"render", "--help", "--plugin", plugin_});
    EXPECT_EQ(help.status, 0) << help.err;
    if (!c.help.empty()) {
        EXPECT_NE(help.out.find(c.help), std::string::npos) << help.out;
    }
    // Asking for help prints no line about the file, even though the render below does for the
    // same file.
    EXPECT_EQ(help.err, "");

    const CliRun run = Render({Path("in.png"), Path("out.png")});
    ASSERT_EQ(run.status, 0) << run.err;
    // The file changed no default; the one line says what was ignored.
    EXPECT_EQ(run.errLines(),
              std::vector<std::string>{"lunsen: " + ini_ + " ignores " + c.item + ": the factory defaults stand"});
    // Both runs read the same in.png and differ only in the plug-in copy, so equal bytes mean the
    // ignored value had no effect on the output.
    EXPECT_EQ(FileBytes(Path("out.png")), FactoryRender("factory.png"));
}

// Several rows sit one step past a limit, such as 0 and 256 for ColorThreshold's 1..255 or 101 for
// Bias's 0..100, so a bound that is off by one shows up. The two rows with an empty help text are
// checked by message and pixels alone.
INSTANTIATE_TEST_SUITE_P(
    Controls, IgnoredValue,
    ::testing::Values(
        IgnoredCase{"[defaults]\nSoftness=500\n", "0 turns smoothing off (default 70)",
                    "Softness=500 (outside 0..100)"},
        IgnoredCase{"[defaults]\nSoftness=-7\n", "0 turns smoothing off (default 70)", "Softness=-7 (outside 0..100)"},
        IgnoredCase{"[defaults]\nColorThreshold=0\n", "pixels form an edge (default 10)",
                    "ColorThreshold=0 (outside 1..255)"},
        IgnoredCase{"[defaults]\nColorThreshold=256\n", "pixels form an edge (default 10)",
                    "ColorThreshold=256 (outside 1..255)"},
        IgnoredCase{"[defaults]\nBias=101\n", "blend ramps, 0..100 (default 0)", "Bias=101 (outside 0..100)"},
        IgnoredCase{"[defaults]\nColorkeyThreshold=256\n", "key colour (default 0)",
                    "ColorkeyThreshold=256 (outside 0..255)"},
        IgnoredCase{"[defaults]\nColorkeyEnable=2\n", "(off by default; the key colour is 255,255,255 until given)",
                    "ColorkeyEnable=2 (outside 0..1)"},
        IgnoredCase{"[defaults]\nKeycolorG=300\n", "the key colour is 255,255,255 until given",
                    "KeycolorG=300 (outside 0..255)"},
        IgnoredCase{"[defaults]\nKeycolorB=-1\n", "the key colour is 255,255,255 until given",
                    "KeycolorB=-1 (outside 0..255)"},
        IgnoredCase{"[defaults]\nColorkeyInvert=-1\n", "", "ColorkeyInvert=-1 (outside 0..1)"},
        IgnoredCase{"[ui]\nColorkeyGroup=5\n", "", "ColorkeyGroup=5 (outside 0..1)"}));

// ---- the one line about the file -------------------------------------------

struct NoticeCase {
    const char* name;
    std::string ini;  // empty: no file
    std::vector<std::string> args;
    std::string notice;  // after "lunsen: <ini> sets the defaults "; empty: no line at all
};

void PrintTo(const NoticeCase& c, std::ostream* os) { *os << c.name; }

class Notice : public StoredDefaultsCli, public ::testing::WithParamInterface<NoticeCase> {};

// Renders three frames with three jobs, so a notice printed once per frame or per job would appear
// three times and fail the comparison.
TEST_P(Notice, IsOneLineForTheWholeRun) {
    const NoticeCase& c = GetParam();
    if (!c.ini.empty()) WriteIni(c.ini);
    for (int f = 1; f <= 3; ++f) fs::copy_file(Path("in.png"), Path("in_" + std::to_string(f) + ".png"));
    std::vector<std::string> args{Path("in_#.png"), Path("out_#.png"), "--jobs", "3"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliRun run = Render(args);
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> lines;
    // Without -q, progress and summary lines share stderr with the notice. Only lines naming the
    // INI file are kept, so the same check serves quiet and normal runs.
    for (const std::string& line : run.errLines())
        if (line.find("lunsen.ini") != std::string::npos) lines.push_back(line);
    if (c.notice.empty())
        EXPECT_EQ(lines, std::vector<std::string>{}) << run.err;
    else
        EXPECT_EQ(lines, std::vector<std::string>{"lunsen: " + ini_ + " sets the defaults " + c.notice +
                                                  "; --factory-defaults renders without them"})
            << run.err;
}

// One file with each kind of value: Softness=40 takes effect, Bias=500 and KeycolorR=300 are out
// of range, ColorThreshold=10 equals the factory value, and ColorkeyGroup=0 only concerns the
// grouping. The notice should thus list one option and two ignored values.
constexpr const char* kMixed =
    "[defaults]\nSoftness=40\nBias=500\nKeycolorR=300\nColorThreshold=10\n[ui]\nColorkeyGroup=0\n";
constexpr const char* kMixedNotice =
    "--softness 40 and ignores Bias=500 (outside 0..100), KeycolorR=300 (outside 0..255)";

// In OnlySet the file gives just KeycolorR=0; green and blue keep their factory 255, hence
// 0,255,255, and "(off)" because ColorkeyEnable is not set. OnlyFactoryValues writes out the
// factory settings and must stay silent.
INSTANTIATE_TEST_SUITE_P(
    Files, Notice,
    ::testing::Values(
        // The grouping changes no pixel and a value equal to the factory's
        // changes nothing: neither is listed. Those outside their range are.
        NoticeCase{"SetAndIgnored", kMixed, {}, kMixedNotice},
        // A render farm's log keeps it.
        NoticeCase{"Quiet", kMixed, {"--quiet"}, kMixedNotice},
        NoticeCase{"OnlySet",
                   "[defaults]\nColorThreshold=20\nKeycolorR=0\nColorkeyInvert=1\n",
                   {"-q"},
                   "--threshold 20, --key 0,255,255 (off), --invert"},
        NoticeCase{"FactoryDefaults", kMixed, {"--factory-defaults"}, ""}, NoticeCase{"NoFile", "", {}, ""},
        NoticeCase{"OnlyFactoryValues",
                   "[defaults]\nColorThreshold=10\nSoftness=70\nBias=0\nColorkeyEnable=0\nKeycolorR=255\n"
                   "KeycolorG=255\nKeycolorB=255\nColorkeyThreshold=0\nColorkeyInvert=0\n[ui]\nColorkeyGroup=1\n",
                   {},
                   ""},
        NoticeCase{"OnlyTheGrouping", "[ui]\nColorkeyGroup=0\n", {}, ""}));

// ---- a key the file turned on ----------------------------------------------

struct KeyCase {
    const char* name;
    std::vector<std::string> args;  // after IN and OUT
    const char* out;
    // 2 where the output format can't hold the alpha that the key needs; 0 where the message is
    // only a note and the picture is still written.
    int status;
    std::string message;  // the line after the notice; "@" stands for the scratch folder, "$" for the INI file
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

// Each search starts again from the front of the text, after the replacement has gone in. The
// paths must therefore contain neither mark, or a loop would find its own insertion again and not
// end.
std::string Expand(std::string text, const std::string& dir, const std::string& ini) {
    for (size_t at; (at = text.find('$')) != std::string::npos;) text.replace(at, 1, ini);
    for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, dir);
    return text;
}

class StoredKey : public StoredDefaultsCli, public ::testing::WithParamInterface<KeyCase> {};

// Only ColorkeyEnable is stored, so the key colour stays at the factory white. The whole of stderr
// is compared, which fixes the order too: first the notice, then the message.
TEST_P(StoredKey, MessagesSayWhereTheKeyComesFrom) {
    const KeyCase& c = GetParam();
    WriteIni("[defaults]\nColorkeyEnable=1\n");
    std::vector<std::string> args{Path("in.png"), Path(c.out)};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliRun run = Render(args);
    EXPECT_EQ(run.status, c.status) << run.err;
    std::vector<std::string> expected;
    // Only --factory-defaults silences the notice. It is expected even when --key is given on the
    // command line and when the run is refused with status 2.
    const bool factory = std::find(c.args.begin(), c.args.end(), "--factory-defaults") != c.args.end();
    if (!factory)
        expected.push_back("lunsen: " + ini_ +
                           " sets the defaults --key 255,255,255 (on); --factory-defaults renders without them");
    if (!c.message.empty()) expected.push_back(Expand(c.message, dir_.string(), ini_));
    EXPECT_EQ(run.errLines(), expected);
}

// The cases come in pairs: the same situation with the key from the file and with --key given,
// where the wording must change. The last case writes a JPEG successfully, which shows that the
// stored key alone caused the refusal.
INSTANTIATE_TEST_SUITE_P(
    Messages, StoredKey,
    ::testing::Values(
        KeyCase{"JpegOut",
                {},
                "out.jpg",
                2,
                "lunsen: OUT @/out.jpg: jpeg files hold no alpha channel, which the colour key (on in the stored "
                "defaults in $; --factory-defaults renders without them) needs; choose PNG, TIFF or EXR"},
        KeyCase{"JpegOutWithKeyGiven",
                {"--key", "0,255,0"},
                "out.jpg",
                2,
                "lunsen: OUT @/out.jpg: jpeg files hold no alpha channel, which --key needs; choose PNG, TIFF or EXR"},
        // The picture holds no white, the stored key colour.
        KeyCase{"NothingRemoved",
                {},
                "out.png",
                0,
                "lunsen: @/in.png: the colour key (on in the stored defaults in $; --factory-defaults renders "
                "without them) removed no pixel (none lies within --key-threshold 0 of the key colour)"},
        KeyCase{"NothingRemovedWithKeyGiven",
                {"--key", "255,255,255"},
                "out.png",
                0,
                "lunsen: @/in.png: the key removed no pixel (none lies within --key-threshold 0 of the key colour)"},
        KeyCase{"FactoryDefaults", {"--factory-defaults"}, "out.jpg", 0, ""}));

// ---- --factory-defaults ----------------------------------------------------

TEST_F(StoredDefaultsCli, FactoryDefaultsRenderExactlyLikeNoFile) {
    // Every value set, inside the ranges, and the key on with a colour the
    // picture holds, so the stored render differs from the factory one.
    const Picture<uint8_t> cel = CelPicture<uint8_t>(40, 24, 4);
    // Replaces the three-channel picture from SetUp. This must happen before FactoryRender, which
    // reads the same in.png for the reference files.
    WritePicture(Path("in.png"), cel);
    // The key colour is taken from the pixel at 0,0, so the key is certain to match something in
    // the picture.
    WriteIni("[defaults]\nColorThreshold=3\nSoftness=100\nBias=60\nColorkeyEnable=1\nKeycolorR=" +
             std::to_string(cel.at(0, 0, 0)) + "\nKeycolorG=" + std::to_string(cel.at(0, 0, 1)) + "\nKeycolorB=" +
             std::to_string(cel.at(0, 0, 2)) + "\nColorkeyThreshold=9\nColorkeyInvert=0\n[ui]\nColorkeyGroup=0\n");
    const std::string factory = FactoryRender("factory.png");
    const std::string softer = FactoryRender("softer.png", {"--softness", "30"});

    const CliRun run = Render({Path("in.png"), Path("ignored.png"), "--factory-defaults"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(FileBytes(Path("ignored.png")), factory);
    // Options still apply on top of the factory defaults.
    ASSERT_EQ(Render({Path("in.png"), Path("ignored30.png"), "--factory-defaults", "--softness", "30"}).status, 0);
    EXPECT_EQ(FileBytes(Path("ignored30.png")), softer);

    const CliRun stored = Render({Path("in.png"), Path("stored.png")});
    ASSERT_EQ(stored.status, 0) << stored.err;
    // Guards the comparisons above: if the INI file were never read, they would pass without
    // proving anything.
    EXPECT_NE(FileBytes(Path("stored.png")), factory);
    EXPECT_EQ(ReadPicture<uint8_t>(Path("stored.png")).channels, 4);
}

// Bias=500 is out of range, so both rows expect 0 for it; only Softness differs, 40 from the file
// against the factory's 70.
TEST_F(StoredDefaultsCli, HelpShowsWhereTheDefaultsComeFrom) {
    WriteIni("[defaults]\nSoftness=40\nBias=500\n");
    const CliRun stored = RunLunsen({"render", "--help", "--plugin", plugin_});
    EXPECT_EQ(stored.status, 0) << stored.err;
    const CliRun factory = RunLunsen({"render", "--help", "--factory-defaults", "--plugin", plugin_});
    EXPECT_EQ(factory.status, 0) << factory.err;
    // Holds the run by reference, so both results have to outlive the loop.
    struct Row {
        const CliRun& run;
        std::vector<std::string> shown;
    };
    for (const Row& row : {Row{stored,
                               {"0 turns smoothing off (default 40)", "blend ramps, 0..100 (default 0)",
                                "the defaults\ninclude those stored in " + ini_ + "; see --factory-defaults"}},
                           Row{factory,
                               {"0 turns smoothing off (default 70)", "blend ramps, 0..100 (default 0)",
                                "the defaults\nare its factory defaults, as --factory-defaults asks"}}}) {
        for (const std::string& text : row.shown) EXPECT_NE(row.run.out.find(text), std::string::npos) << text;
        // rfind with position 0 can only match at the very start, which makes this a test that the
        // help begins with the usage line.
        EXPECT_EQ(row.run.out.rfind("Usage: lunsen render IN OUT [--factory-defaults] [OPTIONS]\n", 0), 0u);
        EXPECT_NE(row.run.out.find("\n  --factory-defaults  start from the effect's factory defaults"),
                  std::string::npos);
        EXPECT_EQ(row.run.err, "");
    }
    const CliRun main = RunLunsen({"--help"});
    EXPECT_NE(main.out.find("render IN OUT [--factory-defaults] [OPTIONS]"), std::string::npos) << main.out;
}

// Calls the text function directly, without a process or a plug-in, to pin down how the changes
// are joined.
TEST(StoredDefaultsText, NamesTheFileAndEachChange) {
    using lunsen::cli::StoredDefaults;
    EXPECT_EQ(lunsen::cli::StoredDefaultsNotice(StoredDefaults{"/p/lunsen.ini", {"--softness 40", "--invert"}, {}}),
              "lunsen: /p/lunsen.ini sets the defaults --softness 40, --invert; --factory-defaults renders "
              "without them");
    // With nothing to report the text is empty rather than a sentence with an empty list.
    EXPECT_EQ(lunsen::cli::StoredDefaultsNotice(StoredDefaults{"/p/lunsen.ini", {}, {}}), "");
}

}  // namespace
}  // namespace cli_test
