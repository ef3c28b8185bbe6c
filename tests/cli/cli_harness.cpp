/*
 * Runs the command line program as a child process and hands its exit status and captured output
 * to the tests. Around that it makes, writes and reads the pictures the tests compare, and gives
 * each test a scratch directory. The same Values can become command line arguments or go straight
 * into the plug-in through RenderDirect, so a test can hold one result against the other.
 */
#include "cli_harness.h"

#include "cli/dpx_row_ends.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string_view>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace cli_test {

namespace fs = std::filesystem;

namespace {

// A file that can't be opened gives an empty string, so a child that never started reads as one
// that printed nothing.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The process id keeps test programs running side by side apart, the counter keeps calls within
// one apart. This only makes a name; nothing is created.
fs::path UniqueTempPath(const std::string& stem) {
    static std::atomic<int> counter{0};
    return fs::temp_directory_path() /
           (stem + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)));
}

}  // namespace

// A last line without a newline still counts, and empty output gives no lines.
std::vector<std::string> CliRun::errLines() const {
    std::vector<std::string> lines;
    std::istringstream in(err);
    // libpng reports some read errors on stderr itself, beside lunsen's own
    // line; that chatter is not lunsen's to silence.
    for (std::string line; std::getline(in, line);)
        if (line.rfind("libpng ", 0) != 0) lines.push_back(line);
    return lines;
}

CliRun RunLunsen(const std::vector<std::string>& args) { return RunProgram(LUNSEN_CLI_PATH, args); }

// Output goes to files rather than pipes, so a child that prints a lot can't block on a full pipe
// while this process waits for it.
CliRun RunProgram(const std::string& program, const std::vector<std::string>& args) {
    const fs::path outFile = UniqueTempPath("lunsen-cli-out"), errFile = UniqueTempPath("lunsen-cli-err");
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    // These pointers reach into the strings of `all`, which must stay unchanged until the spawn.
    // The list ends with a null pointer, as posix_spawn requires.
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A child that reads its input meets the end of file at once instead of waiting on the
    // terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Under LeakSanitizer, the children skip the one leak that is
    // OpenImageIO's; slow unwinding finds its frames, built without frame
    // pointers. Other sanitizer builds and plain builds ignore the setting.
    std::vector<std::string> environment;
    // Any inherited LSAN_OPTIONS is dropped here, since the merged one is added below and two
    // entries of one name would be ambiguous.
    for (char** e = environ; *e; ++e)
        if (std::string_view(*e).rfind("LSAN_OPTIONS=", 0) != 0) environment.emplace_back(*e);
    const char* lsan = std::getenv("LSAN_OPTIONS");
    // Inherited options come first and are kept: "a=1" becomes "a=1:suppressions=..." and so on.
    environment.push_back(std::string("LSAN_OPTIONS=") + (lsan ? std::string(lsan) + ":" : "") +
                          "suppressions=" LUNSEN_SOURCE_DIR
                          "/tests/cli/lsan.supp:print_suppressions=0:fast_unwind_on_malloc=0");
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = 0;
    CliRun run;
    // The program is taken as a path, with no search through PATH. If the spawn fails, run.status
    // keeps its initial value.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        // A signal can interrupt the wait. Without the retry, status would still be 0 and read as
        // a clean exit.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        // Death by a signal is reported as shells do: signal 11 gives 139.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    // Read only after the child has ended, when its output is complete.
    run.out = Slurp(outFile);
    run.err = Slurp(errFile);
    std::error_code ec;
    fs::remove(outFile, ec);
    fs::remove(errFile, ec);
    return run;
}

CliRun RunRender(std::vector<std::string> args) {
    // Up front, so that a test's own --plugin (later) wins.
    args.insert(args.begin(), {"render", "--plugin", LUNSEN_PLUGIN_PATH});
    return RunLunsen(args);
}

void ScratchTest::SetUp() {
    dir_ = UniqueTempPath("lunsen-cli-test");
    fs::create_directories(dir_);
}

// Tests may have taken permissions away, which would stop the removal, so the owner's rights are
// restored first. Errors go into ec and don't fail the test.
void ScratchTest::TearDown() {
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    // The iterator enters a directory on the increment, after the loop body has made that
    // directory readable, so locked directories inside one another open up level by level.
    for (auto it = fs::recursive_directory_iterator(dir_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_directory()) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
}

// Gives the names directly inside the directory, subdirectories included. They are sorted because
// directory iteration has no fixed order.
std::vector<std::string> ScratchTest::Listing(const std::string& sub) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(sub.empty() ? dir_ : dir_ / sub))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Searches at every depth for names containing ".lunsen-".
bool ScratchTest::NoTempFiles() const {
    for (const auto& entry : fs::recursive_directory_iterator(dir_))
        if (entry.path().filename().string().find(".lunsen-") != std::string::npos) return false;
    return true;
}

template <>
OIIO::TypeDesc TypeOf<uint8_t>() {
    return OIIO::TypeDesc::UINT8;
}
template <>
OIIO::TypeDesc TypeOf<uint16_t>() {
    return OIIO::TypeDesc::UINT16;
}
template <>
OIIO::TypeDesc TypeOf<float>() {
    return OIIO::TypeDesc::FLOAT;
}

// A failed ASSERT leaves only this function; the calling test runs on unless it checks for the
// failure.
template <class T>
void WritePicture(const std::string& path, const Picture<T>& picture, OIIO::TypeDesc format) {
    std::unique_ptr<OIIO::ImageOutput> out = OIIO::ImageOutput::create(path);
    ASSERT_TRUE(out) << OIIO::geterror();
    // Single-threaded, and converted here: OpenImageIO's thread pool is not
    // instrumented, and would trip ThreadSanitizer builds of the tests.
    out->threads(1);
    // The default format means the picture's own sample type.
    const OIIO::TypeDesc stored = format == OIIO::TypeDesc() ? TypeOf<T>() : format;
    OIIO::ImageSpec spec(picture.width, picture.height, picture.channels, stored);
    // With 2 or 4 channels the last one is alpha. Marking it unassociated tells the library that
    // colours are not multiplied by alpha, so it doesn't rescale them for formats that store
    // straight alpha.
    if (picture.channels == 4 || picture.channels == 2) {
        spec.alpha_channel = picture.channels - 1;
        spec.attribute("oiio:UnassociatedAlpha", 1);
    }
    ASSERT_TRUE(out->open(path, spec)) << out->geterror();
    std::vector<std::byte> bytes(picture.samples.size() * stored.size());
    ASSERT_TRUE(OIIO::convert_pixel_values(TypeOf<T>(), picture.samples.data(), stored, bytes.data(),
                                           static_cast<int>(picture.samples.size())));
    ASSERT_TRUE(out->write_image(stored, bytes.data())) << out->geterror();
    // Closing is checked too, since a writer may put out its last data only then.
    ASSERT_TRUE(out->close()) << out->geterror();
}

// Uses EXPECT because ASSERT can't be used in a function that returns a value. A file that can't
// be opened gives an empty picture and a recorded failure.
template <class T>
Picture<T> ReadPicture(const std::string& path, OIIO::ImageSpec* specOut) {
    Picture<T> picture;
    OIIO::ImageSpec config;
    // Asks for straight alpha. Otherwise the library could multiply colours by alpha and lose
    // those behind fully transparent pixels.
    config.attribute("oiio:UnassociatedAlpha", 1);
    std::unique_ptr<OIIO::ImageInput> in = OIIO::ImageInput::open(path, &config);
    EXPECT_TRUE(in) << path << ": " << OIIO::geterror();
    if (!in) return picture;
    in->threads(1);
    const OIIO::ImageSpec& spec = in->spec();
    if (specOut) *specOut = spec;
    picture.width = spec.width;
    picture.height = spec.height;
    picture.channels = spec.nchannels;
    picture.samples.resize(static_cast<size_t>(spec.width) * spec.height * spec.nchannels);
    // Read in the file's own sample type first, because the repair below works on 16-bit samples.
    // The conversion to T follows, so it includes the repaired ones.
    std::vector<std::byte> bytes(spec.image_bytes());
    EXPECT_TRUE(in->read_image(0, 0, 0, spec.nchannels, spec.format, bytes.data())) << in->geterror();
    // The library's DPX reader leaves out the samples of each row's last
    // word in some 10-bit files; the renderer's repair fills them in (the
    // DPX row-end test checks it against the file's own words).
    if (std::string(in->format_name()) == "dpx" && spec.format == OIIO::TypeDesc::UINT16) {
        EXPECT_TRUE(lunsen::cli::RepairDpxRowEnds(path, spec.width, spec.height, spec.nchannels,
                                                  reinterpret_cast<uint16_t*>(bytes.data())));
    }
    EXPECT_TRUE(OIIO::convert_pixel_values(spec.format, bytes.data(), TypeOf<T>(), picture.samples.data(),
                                           static_cast<int>(picture.samples.size())));
    in->close();
    return picture;
}

namespace {

// Colours of the test picture, on a 0..1 scale; chosen off the 8-bit grid
// in 16 bits so the 16-bit mapping is exercised.
struct Colour {
    float r, g, b, a;
};
// PaletteIndex returns positions in this table, so the order of the rows matters.
constexpr Colour kPalette[] = {
    {0.91f, 0.88f, 0.80f, 1.0f},  // paper
    {0.80f, 0.17f, 0.11f, 1.0f},  // red disc
    {0.12f, 0.25f, 0.67f, 1.0f},  // blue stripes
    {0.05f, 0.04f, 0.07f, 1.0f},  // ink lines
    {0.30f, 0.72f, 0.33f, 0.5f},  // half-transparent green
    {0.73f, 0.21f, 0.64f, 0.0f},  // transparent, with a colour kept behind it
};

// Picks the colour at a pixel's centre. The first match wins: transparent areas, then lines over
// the disc, the disc over the stripes, and paper for the rest. Shapes scale with the picture: at
// 100x50 the disc is centred on (35, 22.5) with radius 14.
int PaletteIndex(int x, int y, int width, int height, bool alpha) {
    const double u = x + 0.5, v = y + 0.5;
    const double cx = width * 0.35, cy = height * 0.45, r = std::min(width, height) * 0.28;
    if (alpha && u > width * 0.75 && v < height * 0.3) return 5;
    if (alpha &&
        (u - width * 0.8) * (u - width * 0.8) + (v - height * 0.7) * (v - height * 0.7) < (r * 0.6) * (r * 0.6))
        return 4;
    if (std::abs((u - width * 0.1) * 0.31 - (v - height * 0.2)) < 0.9) return 3;  // shallow line
    if (std::abs((u - width * 0.5) - (v - height * 0.1) * 2.7) < 1.4) return 3;   // steep line
    if ((u - cx) * (u - cx) + (v - cy) * (v - cy) < r * r) return 1;
    // Slanted bands, 7 units wide in every 21: a sum of 21 to 27 gives 3, and 3 % 3 is 0, so blue;
    // a sum of 10 gives 1, so paper.
    if (static_cast<int>(u + v * 0.6) / 7 % 3 == 0 && v > height * 0.7) return 2;
    return 0;
}

template <class T>
T FromUnit(float f);
template <>
uint8_t FromUnit<uint8_t>(float f) {
    // Rounds to nearest: 0.5 becomes 128, where a plain cast would give 127.
    return static_cast<uint8_t>(std::lround(f * 255));
}
template <>
uint16_t FromUnit<uint16_t>(float f) {
    return static_cast<uint16_t>(std::lround(f * 65535));
}
template <>
float FromUnit<float>(float f) {
    return f;
}

}  // namespace

// Needs at least 3 channels, as red, green and blue are always written. Without a fourth, the two
// transparent shapes are left out and whatever lies beneath them shows.
template <class T>
Picture<T> CelPicture(int width, int height, int channels) {
    Picture<T> p{width, height, channels, std::vector<T>(static_cast<size_t>(width) * height * channels)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Colour& c = kPalette[PaletteIndex(x, y, width, height, channels == 4)];
            p.at(x, y, 0) = FromUnit<T>(c.r);
            p.at(x, y, 1) = FromUnit<T>(c.g);
            p.at(x, y, 2) = FromUnit<T>(c.b);
            if (channels == 4) p.at(x, y, 3) = FromUnit<T>(c.a);
        }
    }
    return p;
}

// The template bodies live in this source file, so each sample type the tests use must be
// instantiated here.
#define LUNSEN_PICTURE_TYPES(T)                                                           \
    template void WritePicture<T>(const std::string&, const Picture<T>&, OIIO::TypeDesc); \
    template Picture<T> ReadPicture<T>(const std::string&, OIIO::ImageSpec*);             \
    template Picture<T> CelPicture<T>(int, int, int);
LUNSEN_PICTURE_TYPES(uint8_t)
LUNSEN_PICTURE_TYPES(uint16_t)
LUNSEN_PICTURE_TYPES(float)
#undef LUNSEN_PICTURE_TYPES

std::vector<std::string> Values::Args() const {
    std::vector<std::string> args{"--threshold", std::to_string(threshold), "--softness", std::to_string(softness),
                                  "--bias",      std::to_string(bias)};
    // Key options are passed only when keying is on, so invert alone adds nothing. A green key is
    // written "0,255,0".
    if (key) {
        args.insert(args.end(), {"--key", std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b),
                                 "--key-threshold", std::to_string(keyThreshold)});
        if (invert) args.push_back("--invert");
    }
    return args;
}

// Renders inside the test process, without the command line program. Setup steps return at the
// first error.
PF_Err RenderDirect(const Values& values, hostsim::World& input, hostsim::World& output) {
    // Loaded on the first call and kept for later ones; the host is new for each call.
    static const hostsim::PluginLibrary library(LUNSEN_PLUGIN_PATH);
    hostsim::Host host(library.entry());
    host.setPluginPath(library.path());
    if (PF_Err err = host.globalSetup()) return err;
    if (PF_Err err = host.paramsSetup()) return err;
    // The numbers are the plug-in's parameter indices. Bias is 7, after the key controls 3 to 6.
    host.setSlider(1, values.threshold);
    host.setSlider(2, values.softness);
    host.setSlider(7, values.bias);
    host.setCheckbox(3, values.key);
    // The casts wrap values above 255, so 256 would become 0, while Args passes the number
    // unchanged.
    host.setColor(4, static_cast<uint8_t>(values.r), static_cast<uint8_t>(values.g), static_cast<uint8_t>(values.b));
    host.setSlider(5, values.keyThreshold);
    host.setCheckbox(6, values.invert);
    if (PF_Err err = host.sequenceSetup()) return err;
    // The error is held back so that the sequence is set down even after a failed render.
    const PF_Err err = host.smartRender(input, output);
    host.sequenceSetdown();
    return err;
}

}  // namespace cli_test
