// The same INI cases through the real Windows private-profile functions and
// through our own INI code: on the same files, every read must agree, and a
// file written by either must read the same through both.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "os/ini_file.h"
#include "os/os.h"

namespace {

// A fresh folder per test; every case gets files of its own, because the
// system keeps recently used profile files cached.
class IniFolder {
public:
    // GetTempPathA returns a path that already ends in a backslash, so the folder name is appended
    // without one. The process id keeps test programs running side by side apart, and the tick
    // count separates folders made at different times within one process.
    IniFolder() {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        path_ = std::string(temp) + "lunsen-ini-" + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(GetTickCount64());
        CreateDirectoryA(path_.c_str(), nullptr);
    }
    // Empties the folder first, because RemoveDirectoryA only removes an empty one. The search
    // also returns "." and "..", on which DeleteFileA simply fails. Subfolders are not descended
    // into, so a test that made one would leave it and this folder behind.
    ~IniFolder() {
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((path_ + "\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                DeleteFileA((path_ + "\\" + found.cFileName).c_str());
            } while (FindNextFileA(search, &found));
            // An open search keeps a handle on the folder, so it must be closed before the folder
            // can be removed.
            FindClose(search);
        }
        RemoveDirectoryA(path_.c_str());
    }
    // Only builds the path and creates nothing, so a case can start without a file and a name may
    // point into a subfolder that does not exist.
    std::string file(const std::string& name) { return path_ + "\\" + name; }

private:
    std::string path_;
};

// Binary mode keeps the line ends exactly as given; text mode would turn each \n into \r\n and
// spoil the "unix line ends" case. The temporary stream closes at the end of the statement, so the
// bytes are on file before the next call reads them.
void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Binary again, so \r\n stays visible to a byte-for-byte comparison. A file that cannot be opened
// reads as an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The system function returns an unsigned number, and the cast brings negatives back: -12 arrives
// as 4294967284 and becomes -12 again, comparable with the int our reader returns.
int WindowsRead(const std::string& path, const char* section, const char* key, int def) {
    return static_cast<int>(GetPrivateProfileIntA(section, key, def, path.c_str()));
}

// One file content and one lookup in it. There is no expected value, since whatever Windows
// returns is the expectation; a new row needs only a text and a question.
struct ReadCase {
    const char* name;
    const char* text;  // null: no file
    const char* section;
    const char* key;
};

const ReadCase kReadCases[] = {
    {"no file", nullptr, "defaults", "Softness"},
    {"plain", "[defaults]\r\nSoftness=40\r\n", "defaults", "Softness"},
    {"unix line ends", "[defaults]\nSoftness=40\n", "defaults", "Softness"},
    {"no final line end", "[defaults]\r\nSoftness=40", "defaults", "Softness"},
    {"negative", "[d]\r\nk=-12\r\n", "d", "k"},
    {"plus", "[d]\r\nk=+12\r\n", "d", "k"},
    {"digits then text", "[d]\r\nk=12abc\r\n", "d", "k"},
    {"text", "[d]\r\nk=abc\r\n", "d", "k"},
    {"sign alone", "[d]\r\nk=-\r\n", "d", "k"},
    {"space after sign", "[d]\r\nk=- 5\r\n", "d", "k"},
    {"empty value", "[d]\r\nk=\r\n", "d", "k"},
    {"blank value", "[d]\r\nk=   \r\n", "d", "k"},
    {"spaces around key and value", "[d]\r\n   k   =   5   \r\n", "d", "k"},
    {"tabs", "[d]\r\n\tk\t=\t5\t\r\n", "d", "k"},
    {"indented section", "   [d]\r\nk=5\r\n", "d", "k"},
    {"section case", "[DEFAULTS]\r\nk=5\r\n", "defaults", "k"},
    {"key case", "[d]\r\nSOFTNESS=5\r\n", "d", "softness"},
    {"missing key", "[d]\r\nother=5\r\n", "d", "k"},
    {"missing section", "[e]\r\nk=5\r\n", "d", "k"},
    {"key before any section", "k=5\r\n[d]\r\n", "d", "k"},
    {"key in a later section", "[d]\r\n[e]\r\nk=5\r\n", "d", "k"},
    {"first key wins", "[d]\r\nk=1\r\nk=2\r\n", "d", "k"},
    {"no equals sign", "[d]\r\nk\r\n", "d", "k"},
    {"equals in value", "[d]\r\nk=5=6\r\n", "d", "k"},
    {"comment line", "[d]\r\n;k=9\r\nk=5\r\n", "d", "k"},
    {"double quotes", "[d]\r\nk=\"42\"\r\n", "d", "k"},
    {"single quotes", "[d]\r\nk='42'\r\n", "d", "k"},
    {"hex", "[d]\r\nk=0x1F\r\n", "d", "k"},
    {"leading zeros", "[d]\r\nk=007\r\n", "d", "k"},
    {"largest", "[d]\r\nk=2147483647\r\n", "d", "k"},
    {"smallest", "[d]\r\nk=-2147483648\r\n", "d", "k"},
    {"wraps", "[d]\r\nk=4294967297\r\n", "d", "k"},
    {"long value", "[d]\r\nk=000000000000000000000000000012\r\n", "d", "k"},
    {"section header with a note", "[d] ; note\r\nk=5\r\n", "d", "k"},
    {"unclosed header", "[d\r\nk=5\r\n", "d", "k"},
    {"spaced section name", "[ d ]\r\nk=5\r\n", "d", "k"},
    {"only the first section of a name", "[d]\r\na=1\r\n[d]\r\nk=2\r\n", "d", "k"},
    {"octal prefix", "[d]\r\nk=0o17\r\n", "d", "k"},
    {"binary prefix", "[d]\r\nk=0b101\r\n", "d", "k"},
    {"upper-case X", "[d]\r\nk=0X1F\r\n", "d", "k"},
    {"byte-order mark", "\xEF\xBB\xBF[d]\r\nk=5\r\n", "d", "k"},
    {"the ten keys",
     "[defaults]\r\nColorThreshold=50\r\nSoftness=40\r\nBias=30\r\n"
     "ColorkeyEnable=1\r\nKeycolorR=1\r\nKeycolorG=2\r\nKeycolorB=3\r\n"
     "ColorkeyThreshold=4\r\nColorkeyInvert=1\r\n[ui]\r\nColorkeyGroup=0\r\n",
     "ui", "ColorkeyGroup"},
};

// Each row gets its own numbered file, written once before the first read and left unchanged, so
// no cached content of another row can answer for it.
TEST(WinIni, ReadsAgreeWithGetPrivateProfileInt) {
    IniFolder folder;
    int n = 0;
    for (const ReadCase& c : kReadCases) {
        const std::string path = folder.file("read" + std::to_string(n++) + ".ini");
        if (c.text) WriteFile(path, c.text);
        // Several defaults tell a fallback from a parsed number: if "k=abc" gives 0 with default
        // 77, the text was read as 0, which default 0 alone could not show. The -1 sends a
        // negative default through the unsigned return value.
        for (int def : {77, -1, 0}) {
            EXPECT_EQ(lunsen::ini::ReadIntFromFile(path, c.section, c.key, def),
                      WindowsRead(path, c.section, c.key, def))
                << c.name << ", default " << def;
        }
    }
}

// One key to set, with its value as text. The probes below reuse the type for section and key only
// and leave the value empty.
struct Write {
    const char* section;
    const char* key;
    const char* value;
};

struct WriteCase {
    const char* name;
    const char* before;  // null: no file
    // Applied in order to the same file, so a later write meets what the earlier ones left, as
    // when "repeated writes" sets k to 1, 2 and then -3.
    std::vector<Write> writes;
};

// The keys every write case is read back with.
const Write kProbes[] = {{"defaults", "Softness", ""}, {"defaults", "Bias", ""}, {"DEFAULTS", "softness", ""},
                         {"ui", "ColorkeyGroup", ""},  {"other", "x", ""},       {"d", "k", ""}};

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid for callers.
const std::vector<WriteCase>& WriteCases() {
    static const std::vector<WriteCase> cases = {
        {"new file", nullptr, {{"defaults", "Softness", "40"}}},
        {"the ten keys, factory values without the group",
         nullptr,
         {{"defaults", "ColorThreshold", "10"},
          {"defaults", "Softness", "70"},
          {"defaults", "Bias", "0"},
          {"defaults", "ColorkeyEnable", "0"},
          {"defaults", "KeycolorR", "255"},
          {"defaults", "KeycolorG", "255"},
          {"defaults", "KeycolorB", "255"},
          {"defaults", "ColorkeyThreshold", "0"},
          {"defaults", "ColorkeyInvert", "0"},
          {"ui", "ColorkeyGroup", "0"}}},
        {"replace in place",
         "; top\r\n[defaults]\r\nBias=3\r\nSoftness=70\r\n\r\n[ui]\r\nx=1\r\n",
         {{"defaults", "Softness", "-40"}}},
        {"other case", "[Defaults]\r\n  softness  =  70  \r\n", {{"defaults", "Softness", "5"}}},
        {"new key in existing section",
         "[defaults]\r\nBias=3\r\n[other]\r\nx=9\r\n",
         {{"defaults", "Softness", "12"}, {"other", "x", "8"}}},
        {"new section", "[other]\r\nx=9", {{"ui", "ColorkeyGroup", "1"}}},
        {"repeated writes",
         nullptr,
         {{"d", "k", "1"}, {"d", "k", "2"}, {"d", "k", "-3"}, {"ui", "ColorkeyGroup", "0"}}},
    };
    return cases;
}

// Windows and our writer start from identical content and make the same writes, each in a file of
// its own. The files are compared by what they read back as, not by their bytes, so the two may
// differ in layout.
TEST(WinIni, FilesWrittenEitherWayReadTheSameThroughBoth) {
    IniFolder folder;
    int n = 0;
    for (const WriteCase& c : WriteCases()) {
        const std::string theirs = folder.file("windows" + std::to_string(n) + ".ini");
        const std::string ours = folder.file("ours" + std::to_string(n) + ".ini");
        ++n;
        // Without a starting text neither file exists, and the first write has to create it.
        if (c.before) {
            WriteFile(theirs, c.before);
            WriteFile(ours, c.before);
        }
        for (const Write& w : c.writes) {
            EXPECT_TRUE(WritePrivateProfileStringA(w.section, w.key, w.value, theirs.c_str())) << c.name;
            EXPECT_TRUE(lunsen::ini::WriteStringToFile(ours, w.section, w.key, w.value)) << c.name;
        }
        for (const Write& probe : kProbes) {
            // The Windows reader on the Windows-written file sets the expectation for the other
            // three pairings of writer and reader. No case stores 555, so that number means the
            // key was not found, and probing keys a case never wrote also catches a writer that
            // adds or loses others.
            const int expected = WindowsRead(theirs, probe.section, probe.key, 555);
            EXPECT_EQ(WindowsRead(ours, probe.section, probe.key, 555), expected)
                << c.name << ": " << probe.section << "/" << probe.key;
            EXPECT_EQ(lunsen::ini::ReadIntFromFile(theirs, probe.section, probe.key, 555), expected)
                << c.name << ": " << probe.section << "/" << probe.key;
            EXPECT_EQ(lunsen::ini::ReadIntFromFile(ours, probe.section, probe.key, 555), expected)
                << c.name << ": " << probe.section << "/" << probe.key;
        }
    }
}

// Here the exact bytes count: the old value must be gone, with no second key or leftover text.
// Windows first sees this path after the write, so its answer cannot come from a cached copy of
// the old content.
TEST(WinIni, OurWriterReplacesAnExistingFile) {
    IniFolder folder;
    const std::string path = folder.file("lunsen.ini");
    WriteFile(path, "[defaults]\r\nSoftness=70\r\n");
    ASSERT_TRUE(lunsen::ini::WriteStringToFile(path, "defaults", "Softness", "40"));
    EXPECT_EQ(ReadFile(path), "[defaults]\r\nSoftness=40\r\n");
    EXPECT_EQ(WindowsRead(path, "defaults", "Softness", 0), 40);
}

// The folder "missing" is never made, so both writers have to report failure instead of creating
// it.
TEST(WinIni, NeitherWriterCreatesAMissingFolder) {
    IniFolder folder;
    const std::string path = folder.file("missing\\lunsen.ini");
    EXPECT_FALSE(WritePrivateProfileStringA("d", "k", "1", path.c_str()));
    EXPECT_FALSE(lunsen::ini::WriteStringToFile(path, "d", "k", "1"));
}

// A value written through lunsen::os must come back both from Windows directly and from lunsen::os
// itself. The default 0 differs from the stored -6, so a failed lookup would show; the last line
// asks for an absent key and expects its default, 31.
TEST(WinIni, TheWindowsBuildUsesTheSystemFunctions) {
    IniFolder folder;
    const std::string path = folder.file("system.ini");
    EXPECT_TRUE(lunsen::os::WriteIniString(path, "defaults", "Bias", "-6"));
    EXPECT_EQ(WindowsRead(path, "defaults", "Bias", 0), -6);
    EXPECT_EQ(lunsen::os::ReadIniInt(path, "defaults", "Bias", 0), -6);
    EXPECT_EQ(lunsen::os::ReadIniInt(path, "defaults", "none", 31), 31);
}

}  // namespace
