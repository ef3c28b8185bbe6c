// Every refusal is one clear line on stderr with exit 1 (bad input) or 2
// (bad usage), and leaves neither an output file nor a temporary file.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "cli_harness.h"

namespace cli_test {
namespace {

namespace fs = std::filesystem;

// One refused command line. Refusals runs it through RunRender and checks the exit status and the
// single line on stderr. prepare adds the files or links the case needs and is skipped when null.
struct Case {
    const char* name;
    std::vector<std::string> args;  // "@" at the start of an argument is the scratch folder
    int status;
    std::string message;  // the whole line, or (with a leading '~') a part of it
    std::function<void(const fs::path&)> prepare = nullptr;
};

// Lets the test library print a case by its name in failure output instead of dumping the bytes of
// the struct.
std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

// The stream is a temporary, so the file is flushed and closed when the statement ends and can be
// read or linked right after.
void WriteBytes(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The CRC-32 that PNG chunks carry, computed bit by bit: the register starts as all ones, takes in
// the low bit first and is inverted at the end. 0u - (crc & 1u) is all ones when the low bit is
// set and zero otherwise, so the polynomial is applied without a branch. For "IEND" the result is
// 0xae426082.
uint32_t Crc32(const std::string& bytes) {
    uint32_t crc = 0xffffffffu;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Most significant byte first, as PNG stores its numbers: 13 becomes 00 00 00 0d.
std::string BigEndian(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// A PNG whose header claims width x height RGBA pixels, followed by a few
// bytes of pixel data only.
std::string PngHeaderOnly(uint32_t width, uint32_t height) {
    // Type and data share one string because a chunk's CRC covers both, while its length counts
    // the data alone: 4 + 4 + 5 = 13 for the header. The explicit length 5 keeps the zero bytes,
    // at which a plain literal would end. The CRCs are correct, so a refusal is due to the claimed
    // size: 60000 x 60000 is 3,600,000,000 pixels, over 268,435,456 though both sides are within
    // 65536, while 65537 x 1 breaks only the limit on a side.
    const std::string ihdr = "IHDR" + BigEndian(width) + BigEndian(height) + std::string("\x08\x06\x00\x00\x00", 5);
    const std::string idat = "IDAT" + std::string("\x78\x9c\x01\x00\x00", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + BigEndian(13) + ihdr + BigEndian(Crc32(ihdr)) + BigEndian(5) + idat +
           BigEndian(Crc32(idat)) + BigEndian(0) + "IEND" + BigEndian(Crc32("IEND"));
}

// Frame files 0.png to 11.png; their contents are never read.
void WriteFrameFiles(const fs::path& dir) {
    // Twelve files, named without leading zeros, give frames 10 and 11 a second digit. That is
    // what lets a pattern such as 1# turn frame 0 into 10.png, the name of another frame's file.
    for (int n = 0; n < 12; ++n) WriteBytes(dir / (std::to_string(n) + ".png"), "frame");
}

class Refusals : public ScratchTest, public ::testing::WithParamInterface<Case> {};

// Writes in.png, lets the case prepare its files, runs the program, then checks status, message,
// stdout and the folder. Everything a case needs beyond in.png has to come from its prepare
// function.
TEST_P(Refusals, OneLineAnExitStatusAndNoFiles) {
    const Case& c = GetParam();
    WritePicture(Path("in.png"), CelPicture<uint8_t>(32, 24, 4));
    // Runs after in.png is written, since several cases link to it or cut it, and before the
    // listing, so that prepared files don't count as ones that appeared.
    if (c.prepare) c.prepare(dir_);
    const std::vector<std::string> before = Listing();
    std::vector<std::string> args;
    // Only a leading '@' is replaced, so a case can also pass a path outside the scratch folder,
    // such as /dev/zero.
    for (const std::string& a : c.args) args.push_back(!a.empty() && a[0] == '@' ? Path(a.substr(1)) : a);
    const CliRun run = RunRender(args);

    EXPECT_EQ(run.status, c.status) << run.err;
    const std::vector<std::string> lines = run.errLines();
    // Stops the test here unless there is exactly one line, because the checks below read
    // lines[0].
    ASSERT_EQ(lines.size(), 1u) << run.err;
    std::string expected = c.message;
    // Unlike in the arguments, '@' is replaced anywhere in the message, as one line can name
    // several paths: "OUT @in.png is" becomes "OUT", the scratch folder, "/in.png is".
    for (size_t at = expected.find('@'); at != std::string::npos; at = expected.find('@', at + 1))
        expected.replace(at, 1, dir_.string() + "/");
    // A leading '~' is dropped and the rest may stand anywhere in the line. This serves messages
    // whose remaining text comes from a library or holds a path that the case does not spell out.
    if (!expected.empty() && expected[0] == '~')
        EXPECT_NE(lines[0].find(expected.substr(1)), std::string::npos) << lines[0];
    else
        EXPECT_EQ(lines[0], expected);
    EXPECT_EQ(run.out, "");
    // Compares names at the top level only; NoTempFiles also looks into the folders below.
    EXPECT_EQ(Listing(), before) << "no file may appear or go";
    EXPECT_TRUE(NoTempFiles());
}

// Refusals for bad usage: each exits with 2. Where a range is quoted, it is the one the built
// plug-in registers, so a change of its sliders changes these messages too.
const std::vector<Case> kUsage = {
    {"unknown_option",
     {"@in.png", "@out.png", "--fuzz"},
     2,
     "lunsen: unknown option '--fuzz' (see 'lunsen render --help')"},
    {"softness_too_high",
     {"@in.png", "@out.png", "--softness", "140"},
     2,
     "lunsen: --softness must be 0..100 (got 140)"},
    {"softness_as_equals", {"@in.png", "@out.png", "--softness=-1"}, 2, "lunsen: --softness must be 0..100 (got -1)"},
    {"threshold_zero", {"@in.png", "@out.png", "--threshold", "0"}, 2, "lunsen: --threshold must be 1..255 (got 0)"},
    {"threshold_not_a_number",
     {"@in.png", "@out.png", "--threshold", "12px"},
     2,
     "lunsen: --threshold needs a whole number 1..255 (got '12px')"},
    {"threshold_huge",
     {"@in.png", "@out.png", "--threshold", "99999999999999999999"},
     2,
     "lunsen: --threshold must be 1..255 (got 99999999999999999999)"},
    {"bias_too_high", {"@in.png", "@out.png", "--bias", "101"}, 2, "lunsen: --bias must be 0..100 (got 101)"},
    {"key_threshold_too_high",
     {"@in.png", "@out.png", "--key", "0,255,0", "--key-threshold", "256"},
     2,
     "lunsen: --key-threshold must be 0..255 (got 256)"},
    {"key_short_hex",
     {"@in.png", "@out.png", "--key", "#12345"},
     2,
     "lunsen: --key must be R,G,B (each 0..255) or '#RRGGBB' (got '#12345')"},
    {"key_two_parts",
     {"@in.png", "@out.png", "--key", "1,2"},
     2,
     "lunsen: --key must be R,G,B (each 0..255) or '#RRGGBB' (got '1,2')"},
    {"key_part_too_high",
     {"@in.png", "@out.png", "--key", "256,0,0"},
     2,
     "lunsen: --key must be R,G,B (each 0..255) or '#RRGGBB' (got '256,0,0')"},
    {"depth_twelve", {"@in.png", "@out.png", "--depth", "12"}, 2, "lunsen: --depth must be 8, 16 or 32 (got '12')"},
    {"jobs_zero", {"@in.png", "@out.png", "--jobs", "0"}, 2, "lunsen: --jobs must be 1..1024 (got 0)"},
    {"value_missing", {"@in.png", "@out.png", "--softness"}, 2, "lunsen: --softness needs a value"},
    {"flag_with_value", {"@in.png", "@out.png", "--quiet=yes"}, 2, "lunsen: --quiet takes no value"},
    {"invert_without_key",
     {"@in.png", "@out.png", "--invert"},
     2,
     "lunsen: --invert inverts the colour key; give the key with --key"},
    {"key_threshold_without_key",
     {"@in.png", "@out.png", "--key-threshold", "3"},
     2,
     "lunsen: --key-threshold applies to the colour key; give the key with --key"},
    {"straight_and_premultiplied",
     {"@in.png", "@out.png", "--straight", "--premultiplied"},
     2,
     "lunsen: --straight and --premultiplied exclude each other"},
    {"no_out", {"@in.png"}, 2, "lunsen: render needs IN and OUT (see 'lunsen render --help')"},
    {"three_operands", {"@in.png", "@out.png", "@more.png"}, 2, "~render takes one IN and one OUT; unexpected"},
    {"out_is_in", {"@in.png", "@in.png"}, 2, "lunsen: OUT @in.png is the same file as IN; choose another name"},
    {"out_is_in_by_another_path",
     {"@in.png", "@sub/../in.png"},
     2,
     "~is the same file as IN",
     [](const fs::path& d) { fs::create_directory(d / "sub"); }},
    {"out_is_a_hard_link_to_in",
     {"@in.png", "@link.png"},
     2,
     "~is the same file as IN",
     [](const fs::path& d) { fs::create_hard_link(d / "in.png", d / "link.png"); }},
    {"out_is_a_symlink_to_in",
     {"@in.png", "@sym.png"},
     2,
     "~is the same file as IN",
     [](const fs::path& d) { fs::create_symlink(d / "in.png", d / "sym.png"); }},
    {"compare_is_in", {"@in.png", "@out.png", "--compare", "@in.png"}, 2, "~is the same file as IN or OUT"},
    // In a sequence, no output may be any frame's input: frame 0's output
    // 10.png would replace frame 10's input before it is read.
    {"output_is_a_later_input",
     {"@#.png", "@1#.png"},
     2,
     "lunsen: OUT @10.png of frame 0 is the input of frame 10; choose an OUT that names no input",
     WriteFrameFiles},
    {"output_is_a_later_input_through_a_link",
     {"@#.png", "@link/1#.png"},
     2,
     "~of frame 0 is the input of frame 10; choose an OUT that names no input",
     [](const fs::path& d) {
         // The link points to the scratch folder itself, so link/10.png, the output of frame 0, is
         // the same file as 10.png, the input of frame 10, under another path.
         WriteFrameFiles(d);
         fs::create_directory_symlink(d, d / "link");
     }},
    {"output_is_an_earlier_input_by_hard_link",
     {"@#.png", "@o#.png", "--frames", "0-3"},
     2,
     "lunsen: OUT @o2.png of frame 2 is the input of frame 1; choose an OUT that names no input",
     [](const fs::path& d) {
         // o2.png and 1.png are two names of one file, so comparing names would not find the
         // clash. It is refused even though frame 1 comes before frame 2.
         WriteFrameFiles(d);
         fs::create_hard_link(d / "1.png", d / "o2.png");
     }},
    {"compare_is_another_frames_output",
     {"@#.png", "@o#.png", "--compare", "@o1#.png"},
     2,
     "lunsen: --compare @o10.png of frame 0 is the output of frame 10; choose a --compare that names no input or "
     "output",
     WriteFrameFiles},
    // The key makes pixels transparent: a format without alpha would drop them.
    {"key_into_jpeg",
     {"@in.png", "@out.jpg", "--key", "0,255,0"},
     2,
     "lunsen: OUT @out.jpg: jpeg files hold no alpha channel, which --key needs; choose PNG, TIFF or EXR"},
    {"key_into_ppm",
     {"@in.png", "@out.ppm", "--key", "0,255,0"},
     2,
     "lunsen: OUT @out.ppm: pnm files hold no alpha channel, which --key needs; choose PNG, TIFF or EXR"},
    {"unknown_output_type",
     {"@in.png", "@out.xyz"},
     2,
     "lunsen: @out.xyz: no known image format for this file name extension"},
    {"frames_without_pattern",
     {"@in.png", "@out.png", "--frames", "1-3"},
     2,
     "lunsen: --frames needs a frame pattern in IN (such as f_####.png)"},
    {"sequence_into_one_file",
     {"@in_####.png", "@out.png", "--frames", "1-3"},
     2,
     "lunsen: IN @in_####.png is a sequence; OUT needs a frame pattern too"},
    {"frames_backwards",
     {"@in_####.png", "@out_####.png", "--frames", "5-3"},
     2,
     "~--frames must be A-B or A: whole numbers, A <= B"},
    {"bad_printf_pattern",
     {"@in_%4d.png", "@out_%04d.png", "--frames", "1-2"},
     2,
     "~a printf frame pattern is %d or %0Nd"},
    {"two_patterns", {"@in_##_##.png", "@out_##.png", "--frames", "1-2"}, 2, "~more than one frame pattern"},
};

// Refusals for files, folders and plug-ins that cannot be used: each exits with 1. The command
// lines themselves are well formed.
const std::vector<Case> kInput = {
    {"missing_input", {"@nothere.png", "@out.png"}, 1, "lunsen: @nothere.png: no such file"},
    {"corrupt_input",
     {"@bad.png", "@out.png"},
     1,
     "~lunsen: @bad.png: cannot read image",
     [](const fs::path& d) { WriteBytes(d / "bad.png", "this is not a picture at all, just words"); }},
    {"truncated_input",
     {"@cut.png", "@out.png"},
     1,
     "~lunsen: @cut.png: cannot read",
     [](const fs::path& d) {
         // Cuts the valid in.png in half, so that the file starts like a good PNG and ends too
         // early. The expected text stops at "cannot read" and so fits a failure on opening as
         // well as one while reading pixels.
         std::ifstream in(d / "in.png", std::ios::binary);
         // The extra parentheses around the first iterator keep this from being parsed as the
         // declaration of a function.
         std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
         WriteBytes(d / "cut.png", bytes.substr(0, bytes.size() / 2));
     }},
    // The JPEG reader fills the missing lower part with grey and reports
    // success; only its message tells.
    {"truncated_jpeg",
     {"@cut.jpg", "@out.png"},
     1,
     "~lunsen: @cut.jpg: cannot read pixels (JPEG error: Premature end",
     [](const fs::path& d) {
         // Three channels, because a JPEG file holds no alpha. whole.jpg stays in the folder,
         // which does no harm as the listing is taken afterwards.
         WritePicture((d / "whole.jpg").string(), CelPicture<uint8_t>(64, 48, 3));
         std::ifstream in(d / "whole.jpg", std::ios::binary);
         const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
         // Multiplies before dividing: 6 / 10 on its own would be 0 in whole numbers and leave an
         // empty file. For 1000 bytes this keeps 600.
         WriteBytes(d / "cut.jpg", bytes.substr(0, bytes.size() * 6 / 10));
     }},
    // Two channels that are not gray and alpha; further channels are taken
    // only after R, G, B (and A).
    {"two_colour_channels",
     {"@rg.exr", "@out.exr"},
     1,
     "lunsen: @rg.exr: unsupported channel layout (2 channels: R,G); lunsen reads RGB, RGBA, gray and gray+alpha, in "
     "EXR and TIFF with further channels after RGB(A)",
     [](const fs::path& d) {
         // 4 x 4 pixels of 2 channels make the 32 samples.
         Picture<float> p{4, 4, 2, std::vector<float>(32, 0.5f)};
         std::unique_ptr<OIIO::ImageOutput> out = OIIO::ImageOutput::create((d / "rg.exr").string());
         OIIO::ImageSpec spec(4, 4, 2, OIIO::TypeDesc::FLOAT);
         // The names are the point of this case: the message quotes them as "2 channels: R,G".
         // WritePicture takes no channel names, so the file is written directly here.
         spec.channelnames = {"R", "G"};
         // A failed ASSERT inside this function leaves only the function, not the test, which goes
         // on to run the program and reports further failures.
         ASSERT_TRUE(out->open((d / "rg.exr").string(), spec));
         ASSERT_TRUE(out->write_image(OIIO::TypeDesc::FLOAT, p.samples.data()));
         out->close();
     }},
    {"header_claims_a_huge_picture",
     {"@huge.png", "@out.png"},
     1,
     "lunsen: @huge.png: picture too large (60000x60000; at most 268435456 pixels)",
     [](const fs::path& d) { WriteBytes(d / "huge.png", PngHeaderOnly(60000, 60000)); }},
    {"header_claims_a_side_too_long",
     {"@wide.png", "@out.png"},
     1,
     "lunsen: @wide.png: picture too large (65537x1; at most 65536 pixels a side)",
     [](const fs::path& d) { WriteBytes(d / "wide.png", PngHeaderOnly(65537, 1)); }},
    // in.png has alpha, which a JPEG file cannot keep.
    {"alpha_into_jpeg",
     {"@in.png", "@out.jpg"},
     1,
     "lunsen: @out.jpg: cannot write (jpeg files hold no alpha channel, and this picture has one)"},
    // Read without end or blocked for ever otherwise.
    {"input_is_dev_zero",
     {"/dev/zero", "@out.png"},
     1,
     "lunsen: /dev/zero: not a picture file (a folder, FIFO or device)"},
    {"input_is_a_fifo",
     {"@fifo.png", "@out.png"},
     1,
     "lunsen: @fifo.png: not a picture file (a folder, FIFO or device)",
     [](const fs::path& d) { ASSERT_EQ(::mkfifo((d / "fifo.png").c_str(), 0600), 0); }},
    {"input_is_a_folder",
     {"@sub", "@out.png"},
     1,
     "lunsen: @sub: not a picture file (a folder, FIFO or device)",
     [](const fs::path& d) { fs::create_directory(d / "sub"); }},
    {"output_folder_missing",
     {"@in.png", "@nowhere/out.png"},
     1,
     "lunsen: @nowhere/out.png: output folder @nowhere does not exist"},
    {"output_folder_is_a_file", {"@in.png", "@in.png/out.png"}, 1, "lunsen: @in.png/out.png: @in.png is not a folder"},
    {"plugin_missing", {"@in.png", "@out.png", "--plugin", "@none.so"}, 1, "lunsen: @none.so: no such plug-in file"},
    {"plugin_not_a_library",
     {"@in.png", "@out.png", "--plugin", "@fake.so"},
     1,
     "~lunsen: @fake.so: cannot load the plug-in",
     [](const fs::path& d) { WriteBytes(d / "fake.so", "not a shared object"); }},
};

// The name of a case becomes part of its test's name, so it must be unique within its table and
// use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Usage, Refusals, ::testing::ValuesIn(kUsage),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Input, Refusals, ::testing::ValuesIn(kInput),
                         [](const auto& info) { return std::string(info.param.name); });

class OutputSafety : public ScratchTest {};

// A failed render leaves an existing OUT exactly as it was.
TEST_F(OutputSafety, FailedRenderKeepsTheOldOutput) {
    // Begins with the PNG signature, but no valid chunk follows it.
    WriteBytes(dir_ / "bad.png", "\x89PNG\r\n\x1a\n but then nothing sensible");
    WriteBytes(dir_ / "out.png", "the previous output");
    const CliRun run = RunRender({Path("bad.png"), Path("out.png")});
    EXPECT_EQ(run.status, 1);
    std::ifstream in(dir_ / "out.png", std::ios::binary);
    // Compares the content, since a listing of names would not show that out.png had been emptied
    // or rewritten.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the previous output");
    EXPECT_TRUE(NoTempFiles());
}

// A read-only folder is refused before anything is written. Root may write
// anywhere, so there the program runs as nobody.
TEST_F(OutputSafety, ReadOnlyOutputFolder) {
    WritePicture(Path("in.png"), CelPicture<uint8_t>(32, 24, 4));
    fs::create_directory(dir_ / "locked");
    // Read and enter, but not write, for owner, group and others alike, so the folder is closed to
    // whichever ordinary user the program runs as.
    fs::permissions(dir_ / "locked", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                         fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    // The unprivileged user must be able to enter the scratch folder and read in.png; otherwise
    // the run would fail for another reason than the locked folder.
    fs::permissions(dir_, fs::perms::all);
    fs::permissions(dir_ / "in.png", fs::perms::all);
    // The subcommand and --plugin are spelled out because this list may be handed to setpriv,
    // which bypasses RunRender and RunLunsen.
    std::vector<std::string> args{"render", Path("in.png"), Path("locked/out.png"), "--plugin", LUNSEN_PLUGIN_PATH};
    CliRun run;
    if (::geteuid() == 0) {
        if (!fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "running as root without setpriv";
        // setpriv runs lunsen with the arguments as the unprivileged user.
        std::vector<std::string> wrapped{"--reuid=65534", "--regid=65534", "--clear-groups", LUNSEN_CLI_PATH};
        wrapped.insert(wrapped.end(), args.begin(), args.end());
        run = RunProgram("/usr/bin/setpriv", wrapped);
    } else {
        run = RunLunsen(args);
    }
    EXPECT_EQ(run.status, 1) << run.err;
    // An ASSERT, because the next check reads the first line.
    ASSERT_EQ(run.errLines().size(), 1u) << run.err;
    EXPECT_EQ(run.errLines()[0],
              "lunsen: " + Path("locked/out.png") + ": output folder " + Path("locked") + " is not writable");
    EXPECT_TRUE(Listing("locked").empty());
}

}  // namespace
}  // namespace cli_test
