// File names against frame patterns: an existing IN whose name holds '#' or
// a printf form is that one file, and negative frame numbers, written as
// printf writes them, in patterns, in discovered sequences and in --frames.
#include <algorithm>
#include <cstdio>
#include <fstream>

#include "cli/cli_errors.h"
#include "cli/frame_pattern.h"
#include "cli_harness.h"

namespace cli_test {
namespace {

namespace fs = std::filesystem;
using lunsen::cli::DiscoverFrames;
using lunsen::cli::FindFramePattern;
using lunsen::cli::ParseFrameRange;
using lunsen::cli::UsageError;

// Picture n of a test: each a different size, so that no two are alike.
Picture<uint8_t> Numbered(int n) { return CelPicture<uint8_t>(40 + 3 * n, 24, 4); }

class PatternNames : public ScratchTest {
protected:
    // The file names in the folder that start with `stem`.
    std::vector<std::string> Named(const std::string& stem, const std::string& sub = "") const {
        std::vector<std::string> names;
        for (const std::string& name : Listing(sub))
            if (name.rfind(stem, 0) == 0) names.push_back(name);
        return names;
    }
    // The pixels `lunsen render` makes of picture n under a plain name.
    std::vector<uint8_t> Rendered(int n) {
        const std::string in = Path("plain-" + std::to_string(n) + ".png");
        const std::string out = Path("plain-" + std::to_string(n) + "-out.png");
        if (!fs::exists(out)) {
            WritePicture(in, Numbered(n));
            const CliRun run = RunRender({in, out});
            EXPECT_EQ(run.status, 0) << run.err;
        }
        return ReadPicture<uint8_t>(out).samples;
    }
};

// printf's "%0Nd" is the rule for every frame, negative ones included: the
// minus sign counts towards the width.
TEST(NegativeFrames, PatternsWriteNumbersAsPrintfDoes) {
    const struct {
        const char* pattern;
        long long frame;
        const char* expected;
    } rows[] = {
        {"f_####.png", -1, "f_-001.png"},       {"f_####.png", -12, "f_-012.png"},
        {"f_####.png", -123, "f_-123.png"},     {"f_####.png", -1234, "f_-1234.png"},
        {"f_####.png", -12345, "f_-12345.png"}, {"f_%04d.png", -7, "f_-007.png"},
        {"f_%d.png", -7, "f_-7.png"},           {"f_#.png", -30, "f_-30.png"},
        {"f_##.png", -1, "f_-1.png"},           {"f_####.png", 0, "f_0000.png"},
    };
    for (const auto& row : rows) {
        const auto pattern = FindFramePattern(row.pattern);
        ASSERT_TRUE(pattern) << row.pattern;
        EXPECT_EQ(pattern->PathOf(row.frame), row.expected) << row.pattern << " " << row.frame;
    }
    for (int width = 1; width <= 12; ++width) {
        const auto pattern = FindFramePattern("f_%0" + std::to_string(width) + "d");
        ASSERT_TRUE(pattern);
        for (long long frame :
             {-999'999'999LL, -100'000LL, -1000LL, -999LL, -10LL, -9LL, -1LL, 0LL, 1LL, 99LL, 12345LL, 999'999'999LL}) {
            char expected[64];
            std::snprintf(expected, sizeof expected, "f_%0*lld", width, frame);
            EXPECT_EQ(pattern->PathOf(frame), expected) << width << " " << frame;
        }
    }
}

// A = an optional minus sign and digits; the dash between A and B is the
// first one after A's digits, so B may carry its own sign.
TEST(NegativeFrames, RangesTakeAMinusSignOnEitherEnd) {
    const struct {
        const char* text;
        long long first, last;
    } good[] = {
        {"-5--1", -5, -1},     {"-5-3", -5, 3},
        {"-3", -3, -3},        {"-0", 0, 0},
        {"-1-0", -1, 0},       {"1-240", 1, 240},
        {"7", 7, 7},           {"0-0", 0, 0},
        {"-007--002", -7, -2}, {"-999999999-999999999", -999'999'999, 999'999'999},
    };
    for (const auto& row : good) {
        const auto range = ParseFrameRange(row.text);
        EXPECT_EQ(range.first, row.first) << row.text;
        EXPECT_EQ(range.last, row.last) << row.text;
    }
    for (const char* bad : {"--5", "-", "--", "-5-", "-5--", "5--3", "-1--5", "-5---1", "-5- -1", "- 5", "+5", "-+5",
                            "-5+-1", "-1000000000", "-5--1000000000", "1-2-3", "-1-2-3", "-5-3x"})
        EXPECT_THROW(ParseFrameRange(bad), UsageError) << bad;
    try {
        ParseFrameRange("5--3");
        FAIL();
    } catch (const UsageError& e) {
        EXPECT_STREQ(e.what(),
                     "lunsen: --frames must be A-B or A: whole numbers, A <= B, each "
                     "-999999999..999999999, such as 1-240, -5-3 or -5--1 (got '5--3')");
    }
}

// A file is a frame when its name is exactly the name the pattern gives
// that frame: one file per frame, negative ones included.
TEST_F(PatternNames, DiscoveryTakesOnlyThePatternsOwnSpelling) {
    for (const char* name : {"f_-001.png", "f_-012.png", "f_-1234.png", "f_0000.png", "f_0003.png", "f_12345.png",
                             // not as "####" writes a frame:
                             "f_-0001.png", "f_-01.png", "f_-0.png", "f_-000.png", "f_--01.png", "f_+001.png",
                             "f_-00012.png", "f_-.png", "f_-12a.png", "f_-1000000000.png"})
        std::ofstream(Path(name)) << "frame";
    EXPECT_EQ(DiscoverFrames(*FindFramePattern(Path("f_####.png"))),
              (std::vector<long long>{-1234, -12, -1, 0, 3, 12345}));
    // "%d" writes no padding, so "f_-001.png" is not its frame -1.
    for (const char* name : {"g_-7.png", "g_-07.png", "g_7.png", "g_07.png"}) std::ofstream(Path(name)) << "frame";
    EXPECT_EQ(DiscoverFrames(*FindFramePattern(Path("g_%d.png"))), (std::vector<long long>{-7, 7}));
}

// Frames below zero and across it render like any others, each as the
// picture renders alone.
TEST_F(PatternNames, NegativeFramesRenderDiscoveredOrByRange) {
    for (int n : {-2, -1, 0, 1}) {
        char name[32];
        std::snprintf(name, sizeof name, "f_%04d.png", n);
        WritePicture(Path(name), Numbered(n + 2));
    }
    const CliRun all = RunRender({Path("f_####.png"), Path("o_####.png"), "-q"});
    ASSERT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(Named("o_"), (std::vector<std::string>{"o_-001.png", "o_-002.png", "o_0000.png", "o_0001.png"}));
    for (int n : {-2, -1, 0, 1}) {
        char name[32];
        std::snprintf(name, sizeof name, "o_%04d.png", n);
        EXPECT_EQ(ReadPicture<uint8_t>(Path(name)).samples, Rendered(n + 2)) << name;
    }

    const struct {
        const char* frames;
        std::vector<std::string> written;
    } ranges[] = {
        {"-2--1", {"r_-001.png", "r_-002.png"}},
        {"-1-0", {"r_-001.png", "r_0000.png"}},
        {"-1", {"r_-001.png"}},
    };
    for (const auto& range : ranges) {
        for (const std::string& name : Named("r_")) fs::remove(dir_ / name);
        const CliRun run = RunRender({Path("f_%04d.png"), Path("r_%04d.png"), "--frames", range.frames, "-q"});
        EXPECT_EQ(run.status, 0) << range.frames << ": " << run.err;
        EXPECT_EQ(Named("r_"), range.written) << range.frames;
    }
}

// Missing frames are reported by name and in runs, also below zero and
// across it; the frames there still render.
TEST_F(PatternNames, MissingNegativeFramesAreNamed) {
    WritePicture(Path("f_-001.png"), Numbered(1));
    WritePicture(Path("f_0000.png"), Numbered(2));
    const CliRun run = RunRender({Path("f_####.png"), Path("o_####.png"), "--frames", "-5-3", "-q"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errLines(),
              (std::vector<std::string>{
                  "lunsen: " + Path("f_-005.png") + " to " + Path("f_-002.png") + ": no such files (4 frames)",
                  "lunsen: " + Path("f_0001.png") + " to " + Path("f_0003.png") + ": no such files (3 frames)"}))
        << run.err;
    EXPECT_EQ(Named("o_"), (std::vector<std::string>{"o_-001.png", "o_0000.png"}));
    const CliRun one = RunRender({Path("f_####.png"), Path("p_####.png"), "--frames", "-3--2", "-q"});
    EXPECT_EQ(one.status, 1);
    EXPECT_EQ(one.errLines(), std::vector<std::string>{"lunsen: " + Path("f_-003.png") + " to " + Path("f_-002.png") +
                                                       ": no such files (2 frames)"});
}

// An output that is another frame's input is refused, negative frames named
// as such: frame 1's output -1.png is frame -1's input.
TEST_F(PatternNames, OutputsOverNegativeFramesInputsAreRefused) {
    for (const char* name : {"-1.png", "1.png"}) std::ofstream(Path(name)) << "frame";
    const std::vector<std::string> before = Listing();
    const CliRun run = RunRender({Path("#.png"), Path("-#.png")});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.errLines(), std::vector<std::string>{"lunsen: OUT " + Path("-1.png") +
                                                       " of frame 1 is the input of frame -1; choose an OUT that "
                                                       "names no input"});
    EXPECT_EQ(Listing(), before);
}

// An IN that names an existing file is that file, whatever it holds; OUT
// and --compare are then plain file names, '#' and '%' included.
TEST_F(PatternNames, AnExistingFileIsOnePictureWhateverItsName) {
    fs::create_directory(dir_ / "out");
    const struct {
        const char* in;
        const char* out;      // under out/
        const char* compare;  // under out/, or empty
    } cases[] = {
        {"take#2.png", "take#2.png", ""},
        {"take#2.png", "take#2-look.png", "take#2-compare.png"},
        {"take_%04d.png", "take_%04d.png", ""},
        {"a#b##.png", "a#b##.png", ""},  // two patterns, were it one
        {"x_%4d.png", "x_%4d.png", ""},  // a printf form that is no pattern
        {"take#3.png", "smooth_####.png", "compare_%d.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in + std::string(" -> ") + c.out);
        for (const std::string& name : Listing("out")) fs::remove(dir_ / "out" / name);
        WritePicture(Path(c.in), Numbered(0));
        std::vector<std::string> args{Path(c.in), Path(std::string("out/") + c.out)};
        std::vector<std::string> expected{c.out};
        if (*c.compare) {
            args.insert(args.end(), {"--compare", Path(std::string("out/") + c.compare)});
            expected.push_back(c.compare);
        }
        std::sort(expected.begin(), expected.end());
        const CliRun run = RunRender(args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(Listing("out"), expected);
        if (fs::exists(dir_ / "out" / c.out)) {
            EXPECT_EQ(ReadPicture<uint8_t>(Path(std::string("out/") + c.out)).samples, Rendered(0));
        }
        fs::remove(dir_ / c.in);
    }
    EXPECT_TRUE(NoTempFiles());
}

// What stays refused: an OUT that is IN, and a pattern in OUT after an IN
// whose name holds none (a sequence meant, its pattern forgotten).
TEST_F(PatternNames, TheOneFileStillMayNotBeOverwritten) {
    WritePicture(Path("take#2.png"), Numbered(0));
    WritePicture(Path("cel.png"), Numbered(0));
    fs::create_hard_link(dir_ / "take#2.png", dir_ / "link#.png");
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{Path("take#2.png"), Path("take#2.png")},
         "lunsen: OUT " + Path("take#2.png") + " is the same file as IN; choose another name"},
        {{Path("take#2.png"), Path("link#.png")},
         "lunsen: OUT " + Path("link#.png") + " is the same file as IN; choose another name"},
        {{Path("take#2.png"), Path("out.png"), "--compare", Path("take#2.png")},
         "lunsen: --compare " + Path("take#2.png") + " is the same file as IN or OUT"},
        {{Path("cel.png"), Path("out_####.png")},
         "lunsen: OUT " + Path("out_####.png") + " has a frame pattern but IN " + Path("cel.png") + " does not"},
    };
    const std::vector<std::string> before = Listing();
    for (const auto& c : cases) {
        const CliRun run = RunRender(c.args);
        EXPECT_EQ(run.status, 2) << c.message;
        EXPECT_EQ(run.errLines(), std::vector<std::string>{c.message});
    }
    EXPECT_EQ(Listing(), before);
}

// A file named like the pattern of a sequence beside it: without --frames
// the file is rendered and a line says how to get the sequence; with
// --frames the name is the pattern.
TEST_F(PatternNames, FramesMakeAnExistingNameAPattern) {
    WritePicture(Path("f_####.png"), Numbered(0));
    for (int n : {1, 2, 3}) WritePicture(Path("f_000" + std::to_string(n) + ".png"), Numbered(n));
    const CliRun file = RunRender({Path("f_####.png"), Path("o_####.png"), "-q"});
    EXPECT_EQ(file.status, 0) << file.err;
    EXPECT_EQ(file.errLines(), std::vector<std::string>{"lunsen: " + Path("f_####.png") +
                                                        " is an existing file, rendered as one picture; to render "
                                                        "the frames that match it as a pattern, give --frames 1-3"});
    EXPECT_EQ(Named("o_"), std::vector<std::string>{"o_####.png"});
    EXPECT_EQ(ReadPicture<uint8_t>(Path("o_####.png")).samples, Rendered(0));

    const CliRun sequence = RunRender({Path("f_####.png"), Path("s_####.png"), "--frames", "1-3", "-q"});
    EXPECT_EQ(sequence.status, 0) << sequence.err;
    EXPECT_EQ(sequence.err, "");
    EXPECT_EQ(Named("s_"), (std::vector<std::string>{"s_0001.png", "s_0002.png", "s_0003.png"}));
    EXPECT_EQ(ReadPicture<uint8_t>(Path("s_0002.png")).samples, Rendered(2));
}

}  // namespace
}  // namespace cli_test
