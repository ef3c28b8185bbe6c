// Our INI reader and writer: lookups as the Windows private-profile
// functions make them, edits that keep every other byte, and files that are
// either fully written or left alone.
#include <gtest/gtest.h>

#include <filesystem>

#include "os/ini_file.h"
#include "os/os.h"
#include "tests/settings/settings_test_support.h"

namespace lunsen {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Tests INI handling in two layers: functions that work on text in memory, and file functions that
// read, edit and write back. Tables drive the text layer: reads go through FindValue and then
// ValueToInt, while writes compare the complete text that SetValue returns. The file tests then
// add what text alone cannot show: missing files, refused names, permissions, links and leftovers
// in the folder. A write either returns true with the new content in place or returns false with
// the old bytes intact. The last test runs the os functions through the same round trip.
struct ReadCase {
    const char* name;
    const char* text;
    const char* section;
    const char* key;
    int expected;  // with default 77
};

class IniRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(IniRead, FindsAndConvertsLikeTheWindowsFunction) {
    const ReadCase& c = GetParam();
    const std::optional<std::string> found = ini::FindValue(c.text, c.section, c.key);
    // The default can come from two places. A missing section or key yields no value and is
    // handled here; an empty or blank value is found, and ValueToInt returns the default for it.
    // Text that is no number, such as abc, gives 0 and not 77.
    const int got = found ? ini::ValueToInt(*found, 77) : 77;
    EXPECT_EQ(got, c.expected) << c.name << ", value " << found.value_or("<none>");
}

// Some rows need arithmetic. 4294967297 is 2^32 + 1, so its low 32 bits are 1. In the buffer case
// the last digit is cut off, so a value ending in 12 reads as 1. With 0X1F, parsing stops at the
// capital X after the digit 0. The smallest int is written as -2147483647 - 1 because 2147483648
// does not fit an int literal. A second section of the same name is never searched, so a key found
// only there keeps the default.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniRead,
    ::testing::Values(
        ReadCase{"plain", "[defaults]\r\nSoftness=40\r\n", "defaults", "Softness", 40},
        ReadCase{"unix line ends", "[defaults]\nSoftness=40\n", "defaults", "Softness", 40},
        ReadCase{"no final line end", "[defaults]\nSoftness=40", "defaults", "Softness", 40},
        ReadCase{"negative", "[d]\nk=-12\n", "d", "k", -12}, ReadCase{"plus sign", "[d]\nk=+12\n", "d", "k", 12},
        ReadCase{"digits then text", "[d]\nk=12abc\n", "d", "k", 12}, ReadCase{"text", "[d]\nk=abc\n", "d", "k", 0},
        ReadCase{"sign alone", "[d]\nk=-\n", "d", "k", 0}, ReadCase{"space after sign", "[d]\nk=- 5\n", "d", "k", 0},
        ReadCase{"empty value keeps the default", "[d]\nk=\n", "d", "k", 77},
        ReadCase{"blank value keeps the default", "[d]\nk=   \n", "d", "k", 77},
        ReadCase{"spaces around", "  [ d ]  \n   k   =   5   \n", "d", "k", 5},
        ReadCase{"tabs around", "[d]\n\tk\t=\t5\t\n", "d", "k", 5},
        ReadCase{"section case", "[DEFAULTS]\nk=5\n", "defaults", "k", 5},
        ReadCase{"key case", "[d]\nSOFTNESS=5\n", "d", "softness", 5},
        ReadCase{"missing key", "[d]\nother=5\n", "d", "k", 77},
        ReadCase{"missing section", "[e]\nk=5\n", "d", "k", 77},
        ReadCase{"key before any section", "k=5\n[d]\n", "d", "k", 77},
        ReadCase{"key of another section", "[d]\n[e]\nk=5\n", "d", "k", 77},
        ReadCase{"first key wins", "[d]\nk=1\nk=2\n", "d", "k", 1},
        ReadCase{"only the first section of a name", "[d]\na=1\n[d]\nk=2\n", "d", "k", 77},
        ReadCase{"no equals sign", "[d]\nk\n", "d", "k", 77}, ReadCase{"equals in value", "[d]\nk=5=6\n", "d", "k", 5},
        ReadCase{"comment line", "[d]\n;k=9\nk=5\n", "d", "k", 5},
        ReadCase{"double quotes", "[d]\nk=\"42\"\n", "d", "k", 42},
        ReadCase{"single quotes", "[d]\nk='42'\n", "d", "k", 42}, ReadCase{"hex prefix", "[d]\nk=0x1F\n", "d", "k", 31},
        ReadCase{"octal prefix", "[d]\nk=0o17\n", "d", "k", 15},
        ReadCase{"binary prefix", "[d]\nk=0b101\n", "d", "k", 5},
        ReadCase{"upper-case X is no prefix", "[d]\nk=0X1F\n", "d", "k", 0},
        ReadCase{"leading zeros", "[d]\nk=007\n", "d", "k", 7},
        ReadCase{"largest int", "[d]\nk=2147483647\n", "d", "k", 2147483647},
        ReadCase{"smallest int", "[d]\nk=-2147483648\n", "d", "k", -2147483647 - 1},
        ReadCase{"wraps in 32 bits", "[d]\nk=4294967297\n", "d", "k", 1},
        ReadCase{"30-character buffer", "[d]\nk=000000000000000000000000000012\n", "d", "k", 1},
        ReadCase{"byte-order mark", "\xEF\xBB\xBF[d]\nk=5\n", "d", "k", 5},
        ReadCase{"section header with text after", "[d] ; note\nk=5\n", "d", "k", 5},
        ReadCase{"unclosed header is no section", "[d\nk=5\n", "d", "k", 77}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "key case"
        // becomes key_case. Two case names that differ only in punctuation would collide.
        std::string name = info.param.name;
        // The cast to unsigned char is needed because isalnum is undefined for negative char
        // values.
        for (char& c : name)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

// One edit of a whole text: before and after are complete file contents, so an unintended change
// anywhere in the text fails the comparison.
struct WriteCase {
    const char* name;
    const char* before;
    const char* section;
    const char* key;
    const char* value;
    const char* after;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class IniWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(IniWrite, ChangesOnlyWhatItMust) {
    const WriteCase& c = GetParam();
    EXPECT_EQ(ini::SetValue(c.before, c.section, c.key, c.value), c.after) << c.name;
}

// The rows fix these rules. A new text gets CRLF line ends, while an added line follows the ends
// already in use. Replacing a value keeps the key's spelling and the spaces around the equals sign
// but drops blanks after the old value. A new key goes after the section's last non-blank line, so
// the empty line before the next section stays where it was. If the text lacks a final line end,
// one is added before anything is appended. With duplicate keys the first is changed, the same one
// a read finds.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniWrite,
    ::testing::Values(
        WriteCase{"new file", "", "defaults", "Softness", "40", "[defaults]\r\nSoftness=40\r\n"},
        WriteCase{"value replaced in place", "; top\r\n[defaults]\r\nBias=3\r\nSoftness=70\r\n\r\n[ui]\r\nX=1\r\n",
                  "defaults", "Softness", "40", "; top\r\n[defaults]\r\nBias=3\r\nSoftness=40\r\n\r\n[ui]\r\nX=1\r\n"},
        WriteCase{"spelling and spacing kept", "[Defaults]\n  softness  =  70   \n", "defaults", "Softness", "5",
                  "[Defaults]\n  softness  =  5\n"},
        WriteCase{"empty value replaced", "[d]\nk=\n", "d", "k", "5", "[d]\nk=5\n"},
        WriteCase{"new key after the section's last line", "[d]\na=1\n\n[e]\nb=2\n", "d", "k", "5",
                  "[d]\na=1\nk=5\n\n[e]\nb=2\n"},
        WriteCase{"new key in an empty section", "[d]\n[e]\n", "d", "k", "5", "[d]\nk=5\n[e]\n"},
        WriteCase{"new key at the end without a final line end", "[d]\na=1", "d", "k", "5", "[d]\na=1\nk=5\n"},
        WriteCase{"new section at the end", "[d]\na=1\n", "ui", "ColorkeyGroup", "0",
                  "[d]\na=1\n[ui]\nColorkeyGroup=0\n"},
        WriteCase{"new section after a file without a final line end", "[d]\r\na=1", "ui", "g", "0",
                  "[d]\r\na=1\r\n[ui]\r\ng=0\r\n"},
        WriteCase{"first of two equal keys", "[d]\nk=1\nk=2\n", "d", "k", "9", "[d]\nk=9\nk=2\n"},
        WriteCase{"negative value", "[d]\nk=1\n", "d", "k", "-5", "[d]\nk=-5\n"},
        WriteCase{"byte-order mark kept", "\xEF\xBB\xBF[d]\nk=1\n", "d", "k", "2", "\xEF\xBB\xBF[d]\nk=2\n"}));

TEST(IniFile, MissingFileReadsTheDefault) {
    TempDir dir;
    // A negative default is returned as it is, so -3 is no error code, and callers cannot tell a
    // missing file from a stored -3.
    EXPECT_EQ(ini::ReadIntFromFile(dir.file("none.ini"), "d", "k", -3), -3);
    EXPECT_EQ(ini::ReadIntFromFile(dir.file("no/such/folder.ini"), "d", "k", 8), 8);
}

TEST(IniFile, WriteCreatesTheFileAndReadsBack) {
    TempDir dir;
    const std::string path = dir.file("lunsen.ini");
    // The three writes take three different paths: creating the file with its section, adding a
    // key to an existing section, and adding a section at the end.
    EXPECT_TRUE(ini::WriteStringToFile(path, "defaults", "Softness", "40"));
    EXPECT_TRUE(ini::WriteStringToFile(path, "defaults", "Bias", "-2"));
    EXPECT_TRUE(ini::WriteStringToFile(path, "ui", "ColorkeyGroup", "0"));
    EXPECT_EQ(ReadFile(path), "[defaults]\r\nSoftness=40\r\nBias=-2\r\n[ui]\r\nColorkeyGroup=0\r\n");
    // Section and key are matched without regard to case, although the file keeps the spelling of
    // the first write.
    EXPECT_EQ(ini::ReadIntFromFile(path, "DEFAULTS", "softness", 0), 40);
    EXPECT_EQ(ini::ReadIntFromFile(path, "defaults", "Bias", 0), -2);
    // Nothing but the file itself is left in the folder.
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        (void)entry;
        ++entries;
    }
    // If writing goes through a temporary file, that file has to be gone after each of the three
    // writes.
    EXPECT_EQ(entries, 1);
}

TEST(IniFile, WriteKeepsEveryOtherByte) {
    TempDir dir;
    const std::string path = dir.file("lunsen.ini");
    // The text sets several traps: the same key in an earlier section, spaces around the equals
    // sign, an indented neighbour and a last line without a line end. Replacing a value appends
    // nothing, so that last line must not gain one. The one byte lost besides the digits is the
    // blank after 70.
    const std::string before =
        "; settings of lunsen\r\n\r\n[other]\r\nSoftness=1\r\n[defaults]\r\n"
        "Softness = 70 \r\n  Bias=0\r\n\r\n[ui]\r\nColorkeyGroup=1";
    WriteFile(path, before);
    EXPECT_TRUE(ini::WriteStringToFile(path, "defaults", "Softness", "40"));
    EXPECT_EQ(ReadFile(path),
              "; settings of lunsen\r\n\r\n[other]\r\nSoftness=1\r\n[defaults]\r\n"
              "Softness = 40\r\n  Bias=0\r\n\r\n[ui]\r\nColorkeyGroup=1");
}

TEST(IniFile, FailedWritesLeaveEverythingAsItWas) {
    TempDir dir;
    // A folder that does not exist.
    EXPECT_FALSE(ini::WriteStringToFile(dir.file("missing/lunsen.ini"), "d", "k", "1"));
    // The failed write must not have created the parent folder on its way.
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));
    // A path that is a folder.
    std::filesystem::create_directory(dir.file("folder.ini"));
    EXPECT_FALSE(ini::WriteStringToFile(dir.file("folder.ini"), "d", "k", "1"));
    // Names and values that would break the line structure.
    const std::string path = dir.file("lunsen.ini");
    WriteFile(path, "[d]\nk=1\n");
    // Written as it is, this value would end the line early and turn [x] into a section header,
    // which would move later keys into another section.
    EXPECT_FALSE(ini::WriteStringToFile(path, "d", "k", "1\n[x]"));
    EXPECT_FALSE(ini::WriteStringToFile(path, "d\n", "k", "1"));
    // An empty section name is refused as well, before the file is changed.
    EXPECT_FALSE(ini::WriteStringToFile(path, "", "k", "1"));
    EXPECT_EQ(ReadFile(path), "[d]\nk=1\n");
    // A read-only file.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    // On POSIX systems, replacing a file by renaming another over it needs write permission on the
    // folder and not on the file. The refusal therefore depends on the file's own permission being
    // respected.
    EXPECT_FALSE(ini::WriteStringToFile(path, "d", "k", "2"));
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(ReadFile(path), "[d]\nk=1\n");
}

TEST(IniFile, ReadOnlyFolderLeavesTheFileUnchanged) {
    TempDir dir;
    const std::string path = dir.file("lunsen.ini");
    WriteFile(path, "[d]\nk=1\n");
    // Read and execute still let the file be opened and found, but no entry can be created,
    // renamed or removed in the folder.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const bool written = ini::WriteStringToFile(path, "d", "k", "2");
    // Restored before anything is checked, so that neither the skip nor a failed expectation
    // leaves the folder locked. The write result is kept in a variable for that reason.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
    // Root ignores folder permissions, so the write can succeed and the file then holds the new
    // value. The skip has to come before the content check.
    if (written) GTEST_SKIP() << "folder permissions do not bind this user (root)";
    EXPECT_EQ(ReadFile(path), "[d]\nk=1\n");
}

TEST(IniFile, WritesThroughALinkToItsFile) {
    TempDir dir;
    const std::string real = dir.file("real.ini");
    const std::string link = dir.file("lunsen.ini");
    WriteFile(real, "[d]\nk=1\n");
    // Renaming a new file over the link's own path would replace the link and leave real.ini at
    // its old value. The checks below look at both: the link is still a link, and the new value is
    // in the target.
    std::filesystem::create_symlink(real, link);
    EXPECT_TRUE(ini::WriteStringToFile(link, "d", "k", "2"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFile(real), "[d]\nk=2\n");
}

TEST(OsIni, PortableFunctionsAreTheIniCode) {
    TempDir dir;
    const std::string path = dir.file("x.ini");
    // The file does not exist yet, so this returns the default; the write below creates it.
    EXPECT_EQ(os::ReadIniInt(path, "d", "k", 5), 5);
    EXPECT_TRUE(os::WriteIniString(path, "d", "k", "-9"));
    // The default is 5 again, so -9 can only have come from the file.
    EXPECT_EQ(os::ReadIniInt(path, "d", "k", 5), -9);
}

}  // namespace
}  // namespace lunsen
