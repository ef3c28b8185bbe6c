// The language rule with a real command line: the test program starts
// itself again with a -L option, and that child checks the texts it gets.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "os/os.h"
#include "settings/string_table.h"
#include "settings/strings.h"

namespace {

// The word after `name=` on this process's command line, or "".
std::string ArgumentValue(const std::string& name) {
    const std::string line = GetCommandLineA();
    const size_t at = line.find(" " + name + "=");
    if (at == std::string::npos) return "";
    const size_t begin = at + name.size() + 2;
    return line.substr(begin, line.find(' ', begin) - begin);
}

// Run directly (by ctest), the command line has no -L option and the code
// page decides; run as the child below, the parent says what to expect and
// where to leave a mark once the check has passed.
TEST(WinLanguageChild, TextsFollowTheCommandLine) {
    const std::string expect = ArgumentValue("expect");
    const bool shift_jis = expect.empty() ? lunsen::os::AnsiCodePage() == 932 : expect == "sjis";
    for (int id = 12; id <= 15; ++id) {
        const lunsen::StringEntry& entry = *lunsen::FindString(id);
        EXPECT_STREQ(lunsen::GetString(id), shift_jis ? entry.primary : entry.alternate) << id;
    }
    const std::string mark = ArgumentValue("mark");
    if (!::testing::Test::HasFailure() && !mark.empty()) std::ofstream(mark) << "passed";
}

// Starts this program with `arguments` after the filter for the child test;
// true when the child ran the test and it passed.
bool ChildPasses(const std::string& arguments) {
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string mark = std::string(temp) + "lunsen-language-" + std::to_string(GetCurrentProcessId()) + ".mark";
    DeleteFileA(mark.c_str());
    std::string line = std::string("\"") + exe + "\" --gtest_filter=WinLanguageChild.TextsFollowTheCommandLine " +
                       arguments + " mark=" + mark;
    // The child's report would read like this program's own; it goes nowhere.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE nowhere = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = nowhere;
    startup.hStdError = nowhere;
    PROCESS_INFORMATION process{};
    const BOOL started =
        CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    if (nowhere != INVALID_HANDLE_VALUE) CloseHandle(nowhere);
    if (!started) return false;
    WaitForSingleObject(process.hProcess, 120000);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    const bool marked = GetFileAttributesA(mark.c_str()) != INVALID_FILE_ATTRIBUTES;
    DeleteFileA(mark.c_str());
    return code == 0 && marked;
}

TEST(WinLanguage, TheOptionOnTheRealCommandLineChoosesTheTexts) {
    EXPECT_TRUE(ChildPasses("-L JP expect=sjis"));
    EXPECT_TRUE(ChildPasses("-l jp expect=sjis"));
    EXPECT_TRUE(ChildPasses("-LJP expect=sjis"));
    EXPECT_TRUE(ChildPasses("-L EN expect=gbk"));
    EXPECT_TRUE(ChildPasses("-L JP -L EN expect=gbk"));
    // A wrong expectation must fail, or the passes above would prove nothing.
    EXPECT_FALSE(ChildPasses("-L JP expect=gbk"));
}

}  // namespace
