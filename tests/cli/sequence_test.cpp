// Sequences: frame patterns, missing frames, discovered frames, parallel
// frames identical to serial ones, progress and summary, and interruption.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fcntl.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "cli/temp_files.h"
#include "cli_harness.h"

extern char** environ;

namespace cli_test {
namespace {

namespace fs = std::filesystem;

// Frame n: the test picture shifted by n pixels, so frames differ.
Picture<uint8_t> Frame(int n, int width = 48, int height = 32) {
    Picture<uint8_t> base = CelPicture<uint8_t>(width + 16, height, 4);
    Picture<uint8_t> p{width, height, 4, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c) p.at(x, y, c) = base.at(x + n % 16, y, c);
    return p;
}

class Sequences : public ScratchTest {
protected:
    void WriteFrames(const std::string& stem, std::initializer_list<int> frames, int width = 48, int height = 32) {
        for (int n : frames) {
            char name[64];
            std::snprintf(name, sizeof name, "%s_%04d.png", stem.c_str(), n);
            WritePicture(Path(name), Frame(n, width, height));
        }
    }
};

TEST_F(Sequences, MissingFrameIsNamedAndTheOthersRender) {
    WriteFrames("in", {1, 2, 4, 5});
    const CliRun run = RunRender({Path("in_####.png"), Path("out_####.png"), "--frames", "1-5", "--jobs", "2"});
    EXPECT_EQ(run.status, 1);
    const std::vector<std::string> lines = run.errLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "lunsen: " + Path("in_0003.png") + ": no such file"), 1)
        << run.err;
    for (const char* name : {"out_0001.png", "out_0002.png", "out_0004.png", "out_0005.png"})
        EXPECT_TRUE(fs::exists(dir_ / name)) << name;
    EXPECT_FALSE(fs::exists(dir_ / "out_0003.png"));
    // Off a terminal: one plain line per frame and the summary.
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("lunsen: [", 0) == 0; }),
        4);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("lunsen: 4 of 5 frames rendered in ", 0), 0u) << lines.back();
    EXPECT_NE(lines.back().find(", 1 failed"), std::string::npos) << lines.back();
    EXPECT_TRUE(NoTempFiles());
}

// Missing frames are reported one line per run of consecutive ones, not one
// line each, and counted as failed.
TEST_F(Sequences, MissingFramesOneLinePerRun) {
    WriteFrames("in", {1, 2, 5});
    const CliRun run = RunRender({Path("in_####.png"), Path("out_####.png"), "--frames", "1-1000", "-q"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errLines(),
              (std::vector<std::string>{
                  "lunsen: " + Path("in_0003.png") + " to " + Path("in_0004.png") + ": no such files (2 frames)",
                  "lunsen: " + Path("in_0006.png") + " to " + Path("in_1000.png") + ": no such files (995 frames)"}))
        << run.err;
    for (const char* name : {"out_0001.png", "out_0002.png", "out_0005.png"}) EXPECT_TRUE(fs::exists(dir_ / name));
    const CliRun counted = RunRender({Path("in_####.png"), Path("out_####.png"), "--frames", "1-1000"});
    ASSERT_FALSE(counted.errLines().empty());
    EXPECT_EQ(counted.errLines().back().rfind("lunsen: 3 of 1000 frames rendered in ", 0), 0u) << counted.err;
    EXPECT_NE(counted.errLines().back().find(", 997 failed"), std::string::npos) << counted.err;
}

TEST_F(Sequences, QuietLeavesOnlyTheErrors) {
    WriteFrames("in", {1, 3});
    const CliRun ok = RunRender({Path("in_####.png"), Path("a_####.png"), "--frames", "1", "--quiet"});
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.err, "");
    const CliRun gap = RunRender({Path("in_####.png"), Path("b_####.png"), "--frames", "1-3", "-q"});
    EXPECT_EQ(gap.status, 1);
    EXPECT_EQ(gap.errLines(), std::vector<std::string>{"lunsen: " + Path("in_0002.png") + ": no such file"});
}

// Without --frames the frames are the files that match: at least as many
// digits as the pattern, and wider numbers only without a leading zero.
TEST_F(Sequences, FramesAreDiscoveredWithoutFrames) {
    WriteFrames("in", {7, 10, 123});
    WritePicture(Path("in_12345.png"), Frame(5));
    WritePicture(Path("in_00012.png"), Frame(6));  // wider, with a leading zero: not frame 12
    WritePicture(Path("in_07.png"), Frame(7));     // too narrow
    WritePicture(Path("in_0010.tif"), Frame(8));   // other suffix
    const CliRun run = RunRender({Path("in_%04d.png"), Path("out_%04d.png"), "-q"});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> outs = [&] {
        std::vector<std::string> names;
        for (const std::string& n : Listing())
            if (n.rfind("out_", 0) == 0) names.push_back(n);
        return names;
    }();
    EXPECT_EQ(outs, (std::vector<std::string>{"out_0007.png", "out_0010.png", "out_0123.png", "out_12345.png"}));
}

TEST_F(Sequences, NothingToDiscoverIsAnInputError) {
    const CliRun run = RunRender({Path("none_####.png"), Path("out_####.png")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errLines(),
              std::vector<std::string>{"lunsen: " + Path("none_####.png") + ": no files match this frame pattern"});
}

// Frames rendered four at a time are the frames rendered one at a time, and
// each is the picture rendered on its own.
TEST_F(Sequences, JobsOneAndJobsFourWriteTheSameFiles) {
    WriteFrames("in", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    const CliRun one = RunRender({Path("in_####.png"), Path("one_####.png"), "--jobs", "1", "--bias", "30", "-q"});
    const CliRun four = RunRender({Path("in_####.png"), Path("four_####.png"), "--jobs", "4", "--bias", "30", "-q"});
    ASSERT_EQ(one.status, 0) << one.err;
    ASSERT_EQ(four.status, 0) << four.err;
    const CliRun alone = RunRender({Path("in_0005.png"), Path("alone.png"), "--bias", "30"});
    ASSERT_EQ(alone.status, 0) << alone.err;
    for (int n = 0; n < 12; ++n) {
        char a[32], b[32], in[32];
        std::snprintf(a, sizeof a, "one_%04d.png", n);
        std::snprintf(b, sizeof b, "four_%04d.png", n);
        std::snprintf(in, sizeof in, "in_%04d.png", n);
        EXPECT_EQ(ReadPicture<uint8_t>(Path(a)).samples, ReadPicture<uint8_t>(Path(b)).samples) << n;
        EXPECT_NE(ReadPicture<uint8_t>(Path(a)).samples, ReadPicture<uint8_t>(Path(in)).samples) << n;
    }
    EXPECT_EQ(ReadPicture<uint8_t>(Path("alone.png")).samples, ReadPicture<uint8_t>(Path("one_0005.png")).samples);
}

TEST_F(Sequences, ComparePicturesFollowThePattern) {
    WriteFrames("in", {1, 2});
    const CliRun run = RunRender(
        {Path("in_####.png"), Path("out_####.png"), "--frames", "1-2", "--compare", Path("cmp_####.png"), "-q"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::exists(dir_ / "cmp_0001.png"));
    EXPECT_TRUE(fs::exists(dir_ / "cmp_0002.png"));
    const CliRun single = RunRender({Path("in_####.png"), Path("out_####.png"), "--compare", Path("cmp.png")});
    EXPECT_EQ(single.status, 2);
}

// Runs lunsen on the big frames in dir, sends SIGTERM once the first output
// is there, and waits. Returns the exit status (or -1) and the first line of stderr.
std::pair<int, std::string> RenderUntilTerminated(const std::vector<std::string>& extra, const fs::path& dir,
                                                  const std::string& preload = "") {
    std::vector<std::string> args{
        LUNSEN_CLI_PATH, "render",          (dir / "big_####.png").string(), (dir / "out_####.png").string(), "-q",
        "--plugin",      LUNSEN_PLUGIN_PATH};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (dir / "err.txt").c_str(), O_WRONLY | O_CREAT, 0644);
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) environment.emplace_back(*e);
    if (!preload.empty()) environment.push_back("LD_PRELOAD=" + preload);
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return {-1, ""};
    // Wait for the first finished frame (or the end), then interrupt.
    for (int i = 0; i < 6000 && !fs::exists(dir / "out_0000.png") && !fs::exists(dir / "out_0001.png"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ::kill(pid, SIGTERM);
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return {-1, ""};
    std::ifstream err(dir / "err.txt");
    std::string line;
    std::getline(err, line);
    return {WEXITSTATUS(status), line};
}

constexpr char kStopNote[] = "lunsen: interrupted; finishing the frames in progress (interrupt again to stop at once)";

// SIGTERM mid-sequence: the run stops, leaves no temporary file, and every
// output that exists is a complete picture. Also when a thread a library
// started before main is there to take the signal.
TEST_F(Sequences, InterruptLeavesOnlyWholeFiles) {
    for (int n = 0; n < 24; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "big_%04d.png", n);
        WritePicture(Path(name), Frame(n, 960, 540));
    }
    // The sanitizers' runtime must come first in the process, before any
    // preloaded library.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    const std::vector<std::string> preloads{""};
#else
    const std::vector<std::string> preloads{"", LUNSEN_EARLY_THREAD_PRELOAD};
#endif
    for (const std::string& preload : preloads) {
        SCOPED_TRACE(preload.empty() ? "no preload" : "early thread preloaded");
        for (const std::string& name : Listing())
            if (name.rfind("out_", 0) == 0 || name == "err.txt") fs::remove(dir_ / name);
        const auto [status, line] = RenderUntilTerminated({"--jobs", "2"}, dir_, preload);
        ASSERT_NE(status, -1);
        int outputs = 0;
        for (const std::string& name : Listing()) {
            if (name.rfind("out_", 0) != 0) continue;
            ++outputs;
            const Picture<uint8_t> p = ReadPicture<uint8_t>(Path(name));
            EXPECT_EQ(p.width, 960) << name;
            EXPECT_EQ(p.samples.size(), 960u * 540 * 4) << name;
        }
        if (outputs < 24) {
            EXPECT_EQ(status, 128 + SIGTERM);
            EXPECT_EQ(line, kStopNote);
        }
        EXPECT_TRUE(NoTempFiles());
    }
}

// As the note says, a stop lets the frames in progress finish: their
// outputs are still written and renamed into place, while an interrupt (the
// second signal) lets nothing more into place.
TEST_F(Sequences, StopFinishesFramesInProgressInterruptDoesNot) {
    lunsen::cli::TempFiles temps;
    {
        lunsen::cli::AtomicOutput inProgress(temps, Path("stopped.png"));
        temps.Stop();
        EXPECT_TRUE(temps.stopping());
        inProgress.Write({'w', 'h', 'o', 'l', 'e'});
        EXPECT_TRUE(inProgress.Commit());
    }
    EXPECT_TRUE(fs::exists(dir_ / "stopped.png"));
    {
        lunsen::cli::AtomicOutput inProgress(temps, Path("interrupted.png"));
        inProgress.Write({'c', 'u', 't'});
        temps.Interrupt();
        EXPECT_FALSE(inProgress.Commit());
    }
    EXPECT_FALSE(fs::exists(dir_ / "interrupted.png"));
    EXPECT_TRUE(NoTempFiles());
}

}  // namespace
}  // namespace cli_test
