// A run removes the temporary files that killed runs on this machine left
// in its output folders, and nothing else.
#include <unistd.h>

#include <fstream>

#include "cli_harness.h"

namespace cli_test {
namespace {

namespace fs = std::filesystem;

class StaleTempFiles : public ScratchTest {};

TEST_F(StaleTempFiles, LeftoversOfDeadProcessesGo) {
    char name[256] = {};
    ASSERT_EQ(::gethostname(name, sizeof name - 1), 0);
    const std::string host(name);
    if (host.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-.") != std::string::npos)
        GTEST_SKIP() << "host name with characters the renderer replaces";
    // No process has the id pid_max: ids run below it.
    std::string deadPid;
    std::ifstream("/proc/sys/kernel/pid_max") >> deadPid;
    ASSERT_FALSE(deadPid.empty());
    const std::string livePid = std::to_string(::getpid());

    struct Leftover {
        std::string name;
        bool old;   // untouched for an hour
        bool goes;  // what the run must do with it
    };
    const std::vector<Leftover> leftovers = {
        {".a.lunsen-" + host + "-" + deadPid + "-1.png", true, true},
        {".e.lunsen-" + host + "-" + deadPid + "-7", true, true},        // no extension
        {".b.lunsen-" + host + "-" + deadPid + "-2.png", false, false},  // written a moment ago
        {".c.lunsen-" + host + "-" + livePid + "-1.png", true, false},   // its process lives
        {".d.lunsen-other-machine-" + deadPid + "-1.png", true, false},  // another host's
        {"f.lunsen-" + host + "-" + deadPid + "-1.png", true, false},    // not a hidden name
        {".g.lunsen-" + host + "-x" + deadPid + "-1.png", true, false},  // not a process id
    };
    fs::create_directory(dir_ / "out");
    for (const Leftover& l : leftovers) {
        std::ofstream(dir_ / "out" / l.name) << "";
        if (l.old) fs::last_write_time(dir_ / "out" / l.name, fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
    WritePicture(Path("in.png"), CelPicture<uint8_t>(16, 12, 3));
    const CliRun run = RunRender({Path("in.png"), Path("out/result.png")});
    ASSERT_EQ(run.status, 0) << run.err;
    for (const Leftover& l : leftovers) EXPECT_EQ(fs::exists(dir_ / "out" / l.name), !l.goes) << l.name;
    EXPECT_TRUE(fs::exists(dir_ / "out" / "result.png"));
}

}  // namespace
}  // namespace cli_test
