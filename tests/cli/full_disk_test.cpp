// Output onto a file system that runs out of room: the frame fails with one
// line naming OUT, an existing OUT stays as it was, no temporary file is
// left, and a sequence tries every frame and counts truly.
//
// Two ways to run out of room: a tmpfs of a few pages, mounted in a mount
// namespace of this test process (needs root; skipped elsewhere), and a
// limit on the size of any one file the program writes (RLIMIT_FSIZE, which
// anyone may lower; writes past it fail with EFBIG).
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "cli_harness.h"

namespace cli_test {
namespace {

namespace fs = std::filesystem;

enum class Room { kTmpfs, kFileSizeLimit };

// While alive, every file the programs started from this process write is
// cut at `bytes`; SIGXFSZ is ignored (and stays so across exec), so the
// write fails instead of ending the program.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    sighandler_t previous_ = SIG_DFL;
};

class FullDisk : public ScratchTest, public ::testing::WithParamInterface<Room> {
protected:
    void TearDown() override {
        if (mounted_) ::umount2(disk_.c_str(), MNT_DETACH);
        ScratchTest::TearDown();
    }

    // The folder outputs go to. With a tmpfs it holds `kib` KiB in all.
    void MakeDisk(int kib) {
        disk_ = dir_ / "disk";
        fs::create_directory(disk_);
        if (GetParam() != Room::kTmpfs) return;
        // A mount namespace of our own: the mount goes with this process.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            GTEST_SKIP() << "cannot make a mount namespace (" << std::strerror(errno) << ")";
        const std::string options = "size=" + std::to_string(kib) + "k";
        if (::mount("tmpfs", disk_.c_str(), "tmpfs", 0, options.c_str()) != 0)
            GTEST_SKIP() << "cannot mount a tmpfs (" << std::strerror(errno) << ")";
        mounted_ = true;
    }

    CliRun Render(const std::vector<std::string>& args, rlim_t fileLimit) {
        if (GetParam() != Room::kFileSizeLimit) return RunRender(args);
        const FileSizeLimit limit(fileLimit);
        return RunRender(args);
    }

    std::string DiskPath(const std::string& name) const { return (disk_ / name).string(); }
    std::string Reason() const { return std::strerror(GetParam() == Room::kTmpfs ? ENOSPC : EFBIG); }

    fs::path disk_;
    bool mounted_ = false;
};

std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// One file per format, each too big for the room left: the writers that
// take a stream (PNG, JPEG, TIFF, EXR) and one that writes by name (SGI).
TEST_P(FullDisk, FailedWriteKeepsTheOldOutput) {
    MakeDisk(4);  // one page, which the old output takes
    if (IsSkipped()) return;
    WritePicture(Path("in.png"), CelPicture<uint8_t>(200, 150, 3));
    for (const char* name : {"out.png", "out.jpg", "out.tif", "out.exr", "out.sgi"}) {
        SCOPED_TRACE(name);
        const std::string out = DiskPath(name);
        std::ofstream(out) << "the previous output";
        const CliRun run = Render({Path("in.png"), out}, 2048);
        EXPECT_EQ(run.status, 1) << run.err;
        ASSERT_EQ(run.errLines().size(), 1u) << run.err;
        EXPECT_EQ(run.errLines()[0].rfind("lunsen: " + out + ": cannot write", 0), 0u) << run.err;
        EXPECT_EQ(run.errLines()[0], "lunsen: " + out + ": cannot write (" + Reason() + ")");
        EXPECT_EQ(Contents(out), "the previous output");
        EXPECT_TRUE(NoTempFiles());
        fs::remove(out);
    }
}

// Four frames at a time into a disk that fills up part-way: every frame is
// tried, each one that failed is named, each output that exists is whole,
// and the summary counts what is on the disk.
TEST_P(FullDisk, SequenceTriesEveryFrameAndCountsTruly) {
    MakeDisk(48);
    if (IsSkipped()) return;
    constexpr int kFrames = 12;
    const Picture<uint8_t> frame = CelPicture<uint8_t>(96, 64, 3);
    for (int n = 0; n < kFrames; ++n) WritePicture(Path("in_" + std::to_string(n) + ".png"), frame);
    ASSERT_EQ(RunRender({Path("in_0.png"), Path("alone.jpg")}).status, 0);
    const Picture<uint8_t> expected = ReadPicture<uint8_t>(Path("alone.jpg"));

    const CliRun run = Render({Path("in_#.png"), DiskPath("out_#.jpg"), "--jobs", "4"}, 4096);
    EXPECT_EQ(run.status, 1) << run.err;
    int present = 0, named = 0;
    const std::vector<std::string> lines = run.errLines();
    for (int n = 0; n < kFrames; ++n) {
        const std::string out = DiskPath("out_" + std::to_string(n) + ".jpg");
        const std::string failure = "lunsen: " + out + ": cannot write (" + Reason() + ")";
        const bool failed = std::count(lines.begin(), lines.end(), failure) == 1;
        named += failed;
        if (fs::exists(out)) {
            ++present;
            EXPECT_FALSE(failed) << out;
            EXPECT_EQ(ReadPicture<uint8_t>(out).samples, expected.samples) << out;
        } else {
            EXPECT_TRUE(failed) << out << "\n" << run.err;
        }
    }
    EXPECT_GE(named, 1) << "the disk never filled up";
    if (GetParam() == Room::kTmpfs) {
        EXPECT_GE(present, 1) << "no frame fitted";
    }
    ASSERT_FALSE(lines.empty());
    const std::string summary = "lunsen: " + std::to_string(present) + " of " + std::to_string(kFrames) + " frames";
    EXPECT_EQ(lines.back().rfind(summary, 0), 0u) << lines.back();
    EXPECT_NE(lines.back().find(", " + std::to_string(kFrames - present) + " failed"), std::string::npos)
        << lines.back();
    EXPECT_TRUE(NoTempFiles());
}

INSTANTIATE_TEST_SUITE_P(Rooms, FullDisk, ::testing::Values(Room::kTmpfs, Room::kFileSizeLimit),
                         [](const auto& info) { return info.param == Room::kTmpfs ? "tmpfs" : "file_size_limit"; });

}  // namespace
}  // namespace cli_test
