// Frames run only as far as memory allows: the cost of a frame from its
// header, the room from /proc and the control group's files, the counting
// budget, and the renderer itself under an address-space limit.
#include "cli/memory_budget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "cli_harness.h"

namespace cli_test {
namespace {

using lunsen::cli::FrameShape;

// depth: the render depth in bits a channel.
FrameShape Shape(int w, int h, int fileChannels, int fileBytes, bool fileFloat, int depth) {
    // keyed, compare, extraBytes and readApart are not set here and keep FrameShape's own
    // defaults; a test that needs one sets it on the returned shape.
    FrameShape s;
    s.width = w;
    s.height = h;
    s.fileChannels = fileChannels;
    s.fileSampleBytes = fileBytes;
    s.fileFloat = fileFloat;
    // DepthOfBits gives an optional, so value() throws for a depth it does not know instead of
    // letting the test go on with a wrong shape.
    s.depth = lunsen::effect::DepthOfBits(depth).value();
    return s;
}

// Peaks measured with /usr/bin/time -v (bench/memory_peaks.sh), in bytes a
// pixel above the program's own resident size, between 2048x2048 and
// 4096x4096 frames. The cost must cover each, and not by so much that
// frames which fit are kept from running side by side.
TEST(FrameCost, CoversTheMeasuredPeaks) {
    // The measured figure is in bytes a pixel and leaves out the program's own resident size, so
    // it is multiplied by the frame's pixel count before it is compared with a cost.
    struct Case {
        const char* what;
        FrameShape shape;
        double measured;
    };
    FrameShape keyed = Shape(4096, 4096, 3, 1, false, 8);
    keyed.keyed = true;
    FrameShape compare = Shape(4096, 4096, 4, 4, true, 32);
    compare.compare = true;
    const Case cases[] = {
        {"float RGBA EXR, uncompressed output", Shape(4096, 4096, 4, 4, true, 32), 80.1},
        {"8-bit RGB PNG", Shape(4096, 4096, 3, 1, false, 8), 14.0},
        {"16-bit RGBA PNG", Shape(4096, 4096, 4, 2, false, 16), 32.1},
        {"float EXR at --depth 8", Shape(4096, 4096, 4, 4, true, 8), 36.1},
        {"8-bit PNG at --depth 32", Shape(4096, 4096, 3, 1, false, 32), 59.0},
        {"8-bit gray PNG", Shape(4096, 4096, 1, 1, false, 8), 14.0},
        {"8-bit PNG, keyed", keyed, 15.1},
        {"float EXR with --compare", compare, 76.1},
    };
    for (const Case& c : cases) {
        const double pixels = double(c.shape.width) * c.shape.height;
        const double cost = double(lunsen::cli::FrameCost(c.shape));
        // Five per cent above the peak is the least accepted. For the 8-bit RGB PNG, 14.0 bytes x
        // 16,777,216 pixels x 1.05 gives about 247 MB.
        EXPECT_GE(cost, c.measured * pixels * 1.05) << c.what;
        // The 64 MiB on top of the factor leaves room for a part of the cost that does not grow
        // with the pixels. The 8-bit RGB PNG may therefore cost up to about 490 MB.
        EXPECT_LE(cost, c.measured * pixels * 1.8 + (64 << 20)) << c.what;
    }
    // 8K float, as a farm renders it: about 2.2 GB measured alone.
    const uint64_t eightK = lunsen::cli::FrameCost(Shape(7680, 4320, 4, 4, true, 32));
    // With 33,177,600 pixels, the two bounds come to roughly 69 and 105 bytes a pixel.
    EXPECT_GT(eightK, 2'300'000'000u);
    EXPECT_LT(eightK, 3'500'000'000u);
}

// Variants are compared with a shape that differs from them in one respect, so a larger cost can
// only come from that. The last check is about width of arithmetic: 65536 x 65536 is 2^32 pixels,
// which wraps to 0 in 32 bits, and 64 GiB is 16 bytes for each of them, the bare size of four
// float channels.
TEST(FrameCost, GrowsWithWhatTheFrameHolds) {
    const FrameShape base = Shape(1000, 1000, 4, 2, false, 16);
    FrameShape extra = base;
    extra.extraBytes = 4;
    FrameShape deeper = base;
    deeper.depth = lunsen::effect::PixelDepth::Float32;
    FrameShape apart = base;
    apart.readApart = true;
    apart.fileChannels = 4;
    apart.fileSampleBytes = 4;
    // The counterpart of the shape read apart: it has the same 4-byte samples, so the two differ
    // in readApart alone. Comparing with base would mix in the larger samples.
    FrameShape near = base;
    near.fileSampleBytes = 4;
    EXPECT_GT(lunsen::cli::FrameCost(extra), lunsen::cli::FrameCost(base));
    EXPECT_GT(lunsen::cli::FrameCost(deeper), lunsen::cli::FrameCost(base));
    // Equality is accepted here: reading apart must not be reckoned cheaper, but it need not cost
    // more.
    EXPECT_GE(lunsen::cli::FrameCost(apart), lunsen::cli::FrameCost(near));
    // Side by side, 65536x65536 float stays within 64 bits.
    EXPECT_GT(lunsen::cli::FrameCost(Shape(65536, 65536, 4, 4, true, 32)), 64ull << 30);
}

// Builds imitation /proc and control group trees in the scratch folder, so the expected numbers do
// not depend on the machine that runs the tests.
class MemoryFiles : public ScratchTest {
protected:
    void Write(const std::string& name, const std::string& text) {
        const std::filesystem::path path = dir_ / name;
        std::filesystem::create_directories(path.parent_path());
        // The temporary stream is closed at the end of this statement, so the text is in the file
        // before the code under test opens it. An existing file is replaced.
        std::ofstream(path) << text;
    }
};

// The room is the limit less the use, plus the inactive file cache, which the kernel can take
// back: 1000000 - 400000 + 100000 = 700000 for v2, and 2000000 - 500000 + 250000 = 1750000 for v1,
// where the cache is read from total_inactive_file. A group over its limit must give 0, since 1000
// - 4000 would wrap to a huge unsigned number.
TEST_F(MemoryFiles, CgroupRoomOfOneGroup) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        // Empty means that no limit is known, which is not the same as 0, a limit with nothing
        // left under it.
        std::optional<uint64_t> room;
    };
    const Case cases[] = {
        {"v2 without limit", {{"memory.max", "max\n"}, {"memory.current", "5000\n"}}, std::nullopt},
        {"v2 limit less use", {{"memory.max", "1000000\n"}, {"memory.current", "400000\n"}}, 600000},
        {"v2 file cache given back",
         {{"memory.max", "1000000\n"},
          {"memory.current", "400000\n"},
          {"memory.stat", "anon 1\ninactive_file 100000\n"}},
         700000},
        {"v2 over its limit", {{"memory.max", "1000\n"}, {"memory.current", "4000\n"}}, 0},
        {"v1 without limit", {{"memory.limit_in_bytes", "9223372036854771712\n"}}, std::nullopt},
        {"v1 limit less use",
         {{"memory.limit_in_bytes", "2000000\n"},
          {"memory.usage_in_bytes", "500000\n"},
          {"memory.stat", "cache 9\ntotal_inactive_file 250000\n"}},
         1750000},
        {"no files", {}, std::nullopt},
        {"unreadable number", {{"memory.max", "lots\n"}}, std::nullopt},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A folder for each case keeps the files of one from being read in the next; a memory.max
        // left behind would turn a v1 case into a mixed one.
        std::string folder = "g";
        folder += std::to_string(n++);
        // Made here and not left to Write, so that the case without files still looks into a
        // folder that exists.
        std::filesystem::create_directories(dir_ / folder);
        for (const auto& [name, text] : c.files) Write(folder + "/" + name, text);
        EXPECT_EQ(lunsen::cli::CgroupRoom(Path(folder)), c.room) << c.what;
    }
}

// The smallest room wins, whether it comes from MemAvailable, the group itself or a group above
// it. In the ancestor case farm/task allows 6 GB, but farm has 1.5 - 0.5 = 1 GB left, so 1 GB is
// the answer. In the namespace case the path /not/here does not exist under sys, and the limit is
// found at the root of the memory controller instead.
TEST_F(MemoryFiles, AvailableMemoryIsTheTightestLimit) {
    struct Case {
        const char* what;
        // The text of /proc/self/cgroup, one hierarchy a line as number:controllers:path. An empty
        // controller list, as in "0::/", marks v2; a v1 line names its controllers, possibly
        // several.
        std::string cgroupLine;
        std::vector<std::pair<std::string, std::string>> files;  // under sys/
        uint64_t bytes;
        const char* limit;
    };
    const Case cases[] = {
        {"MemAvailable alone", "0::/\n", {}, 8'000'000'000u, "MemAvailable"},
        {"v2 group below MemAvailable",
         "0::/farm/task\n",
         {{"farm/task/memory.max", "3000000000"}, {"farm/task/memory.current", "1000000000"}},
         2'000'000'000u,
         "the control group's memory limit"},
        {"v2 ancestor tighter than the group",
         "0::/farm/task\n",
         {{"farm/task/memory.max", "6000000000"},
          {"farm/memory.max", "1500000000"},
          {"farm/memory.current", "500000000"}},
         1'000'000'000u,
         "the control group's memory limit"},
        {"v1 memory controller",
         "4:memory:/docker/abc\n0::/\n",
         {{"memory/docker/abc/memory.limit_in_bytes", "4000000000"},
          {"memory/docker/abc/memory.usage_in_bytes", "1000000000"}},
         3'000'000'000u,
         "the control group's memory limit"},
        {"v1 in a namespace: the group shows as the root",
         "5:cpu,memory:/not/here\n",
         {{"memory/memory.limit_in_bytes", "2500000000"}, {"memory/memory.usage_in_bytes", "500000000"}},
         2'000'000'000u,
         "the control group's memory limit"},
        {"limit above MemAvailable", "0::/big\n", {{"big/memory.max", "90000000000"}}, 8'000'000'000u, "MemAvailable"},
    };
    int n = 0;
    for (const Case& c : cases) {
        std::string root = "case";
        root += std::to_string(n++);
        // The kB of meminfo are 1024 bytes, so 7812500 kB is exactly the 8,000,000,000 bytes the
        // cases expect.
        Write(root + "/proc/meminfo", "MemTotal:       24000000 kB\nMemAvailable:    7812500 kB\n");
        Write(root + "/proc/self/cgroup", c.cgroupLine);
        std::filesystem::create_directories(dir_ / root / "sys");
        for (const auto& [name, text] : c.files) Write(root + "/sys/" + name, text);
        const std::optional<lunsen::cli::MemoryRoom> room =
            lunsen::cli::AvailableMemory({Path(root + "/proc"), Path(root + "/sys"), false});
        ASSERT_TRUE(room) << c.what;
        EXPECT_EQ(room->bytes, c.bytes) << c.what;
        EXPECT_EQ(room->limit, c.limit) << c.what;
    }
    // Nothing to read: no limit known.
    EXPECT_FALSE(lunsen::cli::AvailableMemory({Path("none/proc"), Path("none/sys"), false}));
}

TEST(MemoryBudget, CountsBytesNotFrames) {
    // A request above the total could never be met by waiting, so Acquire has to return false at
    // once; if it blocked, this single-threaded test would hang.
    lunsen::cli::MemoryBudget budget(100);
    // Larger than the whole budget: refused at once, nothing taken.
    EXPECT_FALSE(budget.Acquire(101));
    EXPECT_EQ(budget.inUse(), 0u);
    // Small frames side by side, up to the whole budget.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(budget.Acquire(25));
    EXPECT_EQ(budget.inUse(), 100u);
    for (int i = 0; i < 4; ++i) budget.Release(25);
    EXPECT_EQ(budget.inUse(), 0u);
    // A frame of the whole budget fits when nothing else runs.
    EXPECT_TRUE(budget.Acquire(100));
    budget.Release(100);
}

TEST(MemoryBudget, LargeFrameWaitsUntilRoomIsGivenBack) {
    lunsen::cli::MemoryBudget budget(100);
    // This assertion comes before the thread is started: leaving the test early with a thread not
    // yet joined would end the whole program.
    ASSERT_TRUE(budget.Acquire(60));
    std::atomic<bool> admitted{false};
    std::thread large([&] { admitted = budget.Acquire(50); });
    // 60 + 50 exceed 100: until the 60 are given back the second cannot be in.
    EXPECT_LE(budget.inUse(), 60u);
    // Release has to wake the waiting Acquire; otherwise the join below never returns. Afterwards
    // the 50 of the second frame are the only bytes counted.
    budget.Release(60);
    large.join();
    EXPECT_TRUE(admitted);
    EXPECT_EQ(budget.inUse(), 50u);
    budget.Release(50);
}

TEST(MemoryMessages, SayTheSizesAndTheLimit) {
    struct Case {
        uint64_t bytes;
        const char* text;
    };
    // Sizes are in decimal units, whole MB below 1 GB and one decimal from there on: 1,149,000,000
    // bytes become 1.1 GB.
    for (const Case& c :
         {Case{0, "0 MB"}, Case{850'000'000, "850 MB"}, Case{1'149'000'000, "1.1 GB"}, Case{8'500'000'000, "8.5 GB"}})
        EXPECT_EQ(lunsen::cli::FormatBytes(c.bytes), c.text);
    const FrameShape shape = Shape(7680, 4320, 4, 4, true, 32);
    const lunsen::cli::MemoryRoom room{5'200'000'000u, "MemAvailable"};
    // The bool tells whether the wished number came from --jobs, which changes "not 15" to "not
    // the 8 of --jobs". The second call also covers the singular "1 frame" and a depth named by
    // its bits instead of "float".
    EXPECT_EQ(lunsen::cli::FewerFramesNotice(4, 15, false, shape, 1'100'000'000u, room),
              "lunsen: running 4 frames at once, not 15: each 7680x4320 float frame needs about 1.1 GB and 5.2 GB "
              "is available (MemAvailable)");
    EXPECT_EQ(lunsen::cli::FewerFramesNotice(1, 8, true, Shape(100, 50, 3, 2, false, 16), 1'100'000'000u, room),
              "lunsen: running 1 frame at once, not the 8 of --jobs: each 100x50 16-bit frame needs about 1.1 GB "
              "and 5.2 GB is available (MemAvailable)");
    EXPECT_EQ(
        lunsen::cli::TooLargeMessage("shot/f_0007.exr", Shape(16384, 16384, 4, 4, true, 32), 8'500'000'000u, room),
        "lunsen: shot/f_0007.exr: not rendered: this 16384x16384 float frame needs about 8.5 GB of memory "
        "and only 5.2 GB is available (MemAvailable)");
}

class FrameHeaders : public ScratchTest {};

// The shape comes from the header as OpenImageIO's readers see the file;
// DPX and IFF headers are parsed here and must agree.
TEST_F(FrameHeaders, ShapeFromTheHeader) {
    // Each picture has a size of its own, so a shape taken from the wrong file or with width and
    // height exchanged would show.
    WritePicture(Path("rgb8.png"), CelPicture<uint8_t>(40, 30, 3));
    WritePicture(Path("rgba16.png"), CelPicture<uint16_t>(41, 31, 4));
    WritePicture(Path("rgbaf.exr"), CelPicture<float>(42, 32, 4), OIIO::TypeDesc::HALF);
    WritePicture(Path("rgb10.dpx"), CelPicture<uint16_t>(43, 33, 3));
    WritePicture(Path("rgba8.dpx"), CelPicture<uint8_t>(44, 34, 4));
    WritePicture(Path("rgba8.iff"), CelPicture<uint8_t>(45, 35, 4));
    struct Case {
        std::string file;
        // With 0 the render depth follows from the file: the half-float EXR has 2-byte samples but
        // renders at 32 bits. With 8 the same file renders at 8 bits, while its sample size stays
        // 2.
        int depth;  // --depth, 0 for none
        int width, height, channels, sampleBytes, renderDepth;
        bool apart;
    };
    const Case cases[] = {
        {"rgb8.png", 0, 40, 30, 3, 1, 8, false},   {"rgba16.png", 0, 41, 31, 4, 2, 16, false},
        {"rgbaf.exr", 0, 42, 32, 4, 2, 32, false}, {"rgbaf.exr", 8, 42, 32, 4, 2, 8, false},
        {"rgb10.dpx", 0, 43, 33, 3, 2, 16, true},  {"rgba8.dpx", 0, 44, 34, 4, 1, 8, true},
        {"rgba8.iff", 0, 45, 35, 4, 1, 8, true},
    };
    for (const Case& c : cases) {
        const std::optional<FrameShape> shape =
            lunsen::cli::PeekFrameShape(Path(c.file), lunsen::effect::DepthOfBits(c.depth), false, false);
        ASSERT_TRUE(shape) << c.file;
        EXPECT_EQ(shape->width, c.width) << c.file;
        EXPECT_EQ(shape->height, c.height) << c.file;
        EXPECT_EQ(shape->fileChannels, c.channels) << c.file;
        EXPECT_EQ(shape->fileSampleBytes, c.sampleBytes) << c.file;
        EXPECT_EQ(lunsen::effect::BitsPerChannel(shape->depth), c.renderDepth) << c.file << " --depth " << c.depth;
        EXPECT_EQ(shape->readApart, c.apart) << c.file;
    }
    // Not a picture: no shape, and the frame's read reports it.
    std::ofstream(Path("text.png")) << "not a picture";
    // A file with the wrong content and one that does not exist both give an empty result, not an
    // exception.
    EXPECT_FALSE(lunsen::cli::PeekFrameShape(Path("text.png"), std::nullopt, false, false));
    EXPECT_FALSE(lunsen::cli::PeekFrameShape(Path("absent.png"), std::nullopt, false, false));
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

class MemoryLimitedRender : public ScratchTest {};

// Under `prlimit --as`, as a farm node's ulimit -v sets it: five frames that
// together exceed the limit render fewer at once, and one frame too large to
// fit even alone fails by name while the others are written, with the
// pixels of an unlimited render.
TEST_F(MemoryLimitedRender, FewerFramesAtOnceAndTooLargeFrameFailsAlone) {
    // A run-time skip and not an #if around the test, so the body is still compiled in sanitizer
    // builds.
    if (kSanitized) GTEST_SKIP() << "the sanitizers reserve address space beyond any limit";
    if (!std::filesystem::exists("/usr/bin/prlimit")) GTEST_SKIP() << "no prlimit";
    std::filesystem::create_directories(dir_ / "in");
    std::filesystem::create_directories(dir_ / "limited");
    std::filesystem::create_directories(dir_ / "free");
    // At the 80.1 bytes a pixel measured for float RGBA, one such frame peaks at about 336 MB, so
    // five fill the 1600 MiB limit even before the program's own address space is counted. The
    // 4096x4096 frame needs four times as much, about 1.34 GB.
    WritePicture(Path("in/f_0001.exr"), CelPicture<float>(2048, 2048, 4));
    for (int f = 2; f <= 5; ++f)
        std::filesystem::copy_file(Path("in/f_0001.exr"), Path("in/f_000" + std::to_string(f) + ".exr"));
    WritePicture(Path("in/f_0006.exr"), CelPicture<float>(4096, 4096, 4));

    // The empty fourth element is the place of the output pattern, filled in for each run. The
    // program's path comes first because prlimit takes the command to start after its own options.
    const std::vector<std::string> render = {LUNSEN_CLI_PATH, "render",   Path("in/f_####.exr"), "", "--jobs", "5",
                                             "--quiet",       "--plugin", LUNSEN_PLUGIN_PATH};
    std::vector<std::string> limited = render;
    limited[3] = Path("limited/f_####.exr");
    // Inserting at the front moves every element up by one, so the output pattern at index 3 must
    // be set before this.
    limited.insert(limited.begin(), "--as=" + std::to_string(1600ull << 20));
    const CliRun run = RunProgram("/usr/bin/prlimit", limited);
    EXPECT_EQ(run.status, 1) << run.err;

    int fewer = 0, tooLarge = 0;
    for (const std::string& line : run.errLines()) {
        if (line.rfind("lunsen: running ", 0) == 0) {
            ++fewer;
            // "lunsen: running " is 16 characters long, so the number starts at index 16; stoi
            // stops at the space after it.
            const int n = std::stoi(line.substr(16));
            EXPECT_GE(n, 1) << line;
            EXPECT_LT(n, 5) << line;
            EXPECT_NE(line.find("not the 5 of --jobs: each 2048x2048 float frame needs about"), std::string::npos)
                << line;
            EXPECT_NE(line.find("ulimit -v"), std::string::npos) << line;
        } else if (line.find("f_0006.exr: not rendered: this 4096x4096 float frame needs about") != std::string::npos) {
            ++tooLarge;
            EXPECT_NE(line.find("is available"), std::string::npos) << line;
        } else {
            // Only the two kinds of message above are expected, so a frame that failed for want of
            // memory part-way through would be caught here.
            ADD_FAILURE() << "unexpected line: " << line;
        }
    }
    EXPECT_EQ(fewer, 1) << run.err;
    EXPECT_EQ(tooLarge, 1) << run.err;

    std::vector<std::string> plain = render;
    plain[3] = Path("free/f_####.exr");
    // RunProgram takes the program apart from its arguments, so the path at the front of the list
    // is left out.
    const CliRun unlimited = RunProgram(LUNSEN_CLI_PATH, {plain.begin() + 1, plain.end()});
    ASSERT_EQ(unlimited.status, 0) << unlimited.err;
    // The frame that was refused must leave no output at all, not even a partial one.
    EXPECT_EQ(Listing("limited"),
              (std::vector<std::string>{"f_0001.exr", "f_0002.exr", "f_0003.exr", "f_0004.exr", "f_0005.exr"}));
    for (int f = 1; f <= 5; ++f) {
        const std::string name = "/f_000" + std::to_string(f) + ".exr";
        const Picture<float> a = ReadPicture<float>(Path("limited") + name),
                             b = ReadPicture<float>(Path("free") + name);
        // The samples must match exactly: how many frames run side by side may change the time
        // taken but not the pixels.
        EXPECT_EQ(a.samples, b.samples) << name;
    }
    EXPECT_TRUE(NoTempFiles());
}

}  // namespace
}  // namespace cli_test
