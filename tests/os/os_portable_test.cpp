// The native build's operating-system answers and the test overrides.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "os/os.h"
#include "tests/seams/os_test_seam.h"

namespace lunsen {
namespace {

// Checks what the portable os layer reports for the command line, the ANSI code page and the Shift
// key, and that tests can replace each answer. An override stays in force across calls until it is
// reset with nullopt, so each test that sets one clears it before it ends. The code page is
// derived from locale environment variables, which a scope object clears first and restores
// afterwards. Without that, the result would depend on the machine running the tests.
TEST(OsCommandLine, IsThisProcessesArgumentsJoined) {
    const std::string line = os::CommandLine();
    // Uses Linux's /proc to learn the program's file name independently of the code under test.
    // Only the name is searched for, since the program may have been started by a relative path.
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").filename().string();
    EXPECT_NE(line.find(program), std::string::npos) << line;
    // Linux separates the arguments in /proc with NUL bytes; the joined line must not carry any
    // over.
    EXPECT_EQ(line.find('\0'), std::string::npos);
    os::test::OverrideCommandLine("AfterFX.exe -L JP");
    EXPECT_EQ(os::CommandLine(), "AfterFX.exe -L JP");
    os::test::OverrideCommandLine(std::nullopt);
    EXPECT_EQ(os::CommandLine(), line);
}

// Sets the locale variables for one scope; the process's own locale is not
// touched by the code page query.
class LocaleEnvironment {
public:
    LocaleEnvironment() {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            // Copies the text, because the pointer from getenv may not survive the unsetenv below.
            // An empty optional records a variable that was not set, which is different from one
            // set to an empty string.
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
    }
    ~LocaleEnvironment() {
        // saved_ holds one entry per name in the order of kNames, so the index pairs them.
        // Variables that were unset are removed again, which also clears what the test itself set.
        for (size_t i = 0; i < std::size(kNames); ++i) {
            if (saved_[i])
                setenv(kNames[i], saved_[i]->c_str(), 1);
            else
                unsetenv(kNames[i]);
        }
    }

private:
    static constexpr const char* kNames[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    std::vector<std::optional<std::string>> saved_;
};

struct LocaleCase {
    const char* variable;
    const char* value;
    unsigned codePage;
};

void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.variable << "=" << c.value; }

class OsCodePage : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(OsCodePage, FollowsTheLocale) {
    // Has to come before setenv: it clears all three variables, so the one set next is the only
    // one that can decide.
    LocaleEnvironment environment;
    setenv(GetParam().variable, GetParam().value, 1);
    EXPECT_EQ(os::AnsiCodePage(), GetParam().codePage);
}

// Language or character set can settle the answer: ja_JP.UTF-8 gives 932 by its language,
// C.Shift_JIS by its character set alone. Whatever matches neither group falls back to 1252, and
// that includes zh_TW.Big5, so zh by itself is not enough for 936.
INSTANTIATE_TEST_SUITE_P(
    Locales, OsCodePage,
    ::testing::Values(LocaleCase{"LC_ALL", "zh_CN.UTF-8", 936}, LocaleCase{"LANG", "zh_CN.GBK", 936},
                      LocaleCase{"LC_CTYPE", "zh_CN.GB18030", 936}, LocaleCase{"LANG", "zh_SG.GB2312", 936},
                      LocaleCase{"LC_ALL", "ja_JP.UTF-8", 932}, LocaleCase{"LANG", "ja_JP.SJIS", 932},
                      LocaleCase{"LANG", "C.Shift_JIS", 932}, LocaleCase{"LANG", "en_US.UTF-8", 1252},
                      LocaleCase{"LANG", "C", 1252}, LocaleCase{"LANG", "zh_TW.Big5", 1252}));

TEST(OsCodePageOrder, LcAllWinsOverLang) {
    LocaleEnvironment environment;
    setenv("LANG", "ja_JP.UTF-8", 1);
    setenv("LC_ALL", "zh_CN.UTF-8", 1);
    EXPECT_EQ(os::AnsiCodePage(), 936u);
    // Removing the stronger variable uncovers LANG, and removing that too leaves the fallback,
    // which also shows that the answer is not cached between calls.
    unsetenv("LC_ALL");
    EXPECT_EQ(os::AnsiCodePage(), 932u);
    unsetenv("LANG");
    EXPECT_EQ(os::AnsiCodePage(), 1252u);
}

TEST(OsOverrides, CodePageAndShiftKey) {
    os::test::OverrideAnsiCodePage(932u);
    EXPECT_EQ(os::AnsiCodePage(), 932u);
    os::test::OverrideAnsiCodePage(std::nullopt);
    // With no override this build reports the key as not pressed, so the true seen below can only
    // come from the override.
    EXPECT_FALSE(os::ShiftKeyPressed());
    os::test::OverrideShiftKey(true);
    EXPECT_TRUE(os::ShiftKeyPressed());
    os::test::OverrideShiftKey(std::nullopt);
    EXPECT_FALSE(os::ShiftKeyPressed());
}

}  // namespace
}  // namespace lunsen
