// The texts byte for byte, and the language rule: the -L option of the host's
// command line, then the ANSI code page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/string_table.h"
#include "settings/strings.h"
#include "tests/seams/os_test_seam.h"

namespace lunsen {
namespace {

// The parameters are int because values such as 0xD1 do not fit a signed char, and braces would
// reject them as narrowing. The cast keeps the bit pattern.
std::string Bytes(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s.push_back(static_cast<char>(b));
    return s;
}

// An empty alternate stands for a null pointer in the real table, not for an empty text. An empty
// primary is a real, empty text.
struct ExpectedEntry {
    int32_t id;
    std::string primary;
    std::string alternate;  // empty: none
};

// The table is built on first use and then shared by the tests. Ids run from 0 to 15 without gaps
// and equal the position, which the tests that index StringTable() by id depend on. Entries 12 to
// 15 are the ones with two texts.
const std::vector<ExpectedEntry>& ExpectedTable() {
    static const std::vector<ExpectedEntry> table = {
        {0, "lunsen", ""},
        {1, "Copyright (c) 2026 lunsen authors. All rights reserved.", ""},
        {2, Bytes({0xD1, 0xD5, 0xC9, 0xAB, 0xE3, 0xD0, 0xD6, 0xB5}), ""},
        {3, Bytes({0xC8, 0xE1, 0xC8, 0xED}), ""},
        {4, Bytes({0xC9, 0xAB, 0xBC, 0xFC, 0xC6, 0xF4, 0xD3, 0xC3}), ""},
        {5, "", ""},
        {6, Bytes({0xBC, 0xFC, 0xD1, 0xD5, 0xC9, 0xAB}), ""},
        {7, Bytes({0xC9, 0xAB, 0xBC, 0xFC}), ""},
        {8, Bytes({0xBC, 0xFC, 0xD1, 0xD5, 0xC9, 0xAB, 0xE3, 0xD0, 0xD6, 0xB5}), ""},
        {9, Bytes({0xB7, 0xB4, 0xD7, 0xAA}), ""},
        {10, "", ""},
        {11, Bytes({0xC6, 0xAB, 0xB2, 0xEE}), ""},
        {12, Bytes({0x90, 0xDD, 0x92, 0xE8, 0x20, 0x81, 0x69, 0x8E, 0x9F, 0x89, 0xF1, 0x8B,
                    0x4E, 0x93, 0xAE, 0x82, 0xA9, 0x82, 0xE7, 0x97, 0x4C, 0x8C, 0xF8, 0x82,
                    0xC9, 0x82, 0xC8, 0x82, 0xE8, 0x82, 0xDC, 0x82, 0xB7, 0x81, 0x6A}),
         Bytes({0xC9, 0xE8, 0xD6, 0xC3, 0x20, 0x28, 0xCF, 0xC2, 0xB4, 0xCE, 0xC6, 0xF4, 0xB6, 0xAF, 0xC9, 0xFA, 0xD0,
                0xA7, 0x29})},
        {13, Bytes({0x83, 0x4A, 0x83, 0x89, 0x81, 0x5B, 0x83, 0x4C, 0x81, 0x5B, 0x8A, 0xD6, 0x98,
                    0x41, 0x82, 0xCC, 0x83, 0x70, 0x83, 0x89, 0x83, 0x81, 0x81, 0x5B, 0x83, 0x5E,
                    0x82, 0xF0, 0x8A, 0x4B, 0x91, 0x77, 0x89, 0xBB, 0x82, 0xB7, 0x82, 0xE9}),
         Bytes({0xB7, 0xD6, 0xD7, 0xE9, 0xC9, 0xAB, 0xBC, 0xFC, 0xB2, 0xCE, 0xCA, 0xFD})},
        {14, Bytes({0x8C, 0xBB, 0x8D, 0xDD, 0x82, 0xCC, 0x83, 0x70, 0x83, 0x89, 0x83, 0x81, 0x81, 0x5B, 0x83, 0x5E,
                    0x90, 0xDD, 0x92, 0xE8, 0x82, 0xF0, 0x83, 0x66, 0x83, 0x74, 0x83, 0x48, 0x83, 0x8B, 0x83, 0x67,
                    0x92, 0x6C, 0x82, 0xC6, 0x82, 0xB5, 0x82, 0xC4, 0x8B, 0x4C, 0x89, 0xAF, 0x82, 0xB7, 0x82, 0xE9}),
         Bytes({0xC9, 0xE8, 0xD6, 0xC3, 0xB5, 0xB1, 0xC7, 0xB0, 0xB2, 0xCE, 0xCA, 0xFD, 0xCE, 0xAA, 0xC4, 0xAC, 0xC8,
                0xCF})},
        {15, Bytes({0x83, 0x70, 0x83, 0x89, 0x83, 0x81, 0x81, 0x5B, 0x83, 0x5E, 0x82, 0xCC, 0x83, 0x66, 0x83, 0x74,
                    0x83, 0x48, 0x83, 0x8B, 0x83, 0x67, 0x92, 0x6C, 0x90, 0xDD, 0x92, 0xE8, 0x82, 0xF0, 0x8F, 0x89,
                    0x8A, 0xFA, 0x8F, 0xF3, 0x91, 0xD4, 0x82, 0xC9, 0x95, 0x9C, 0x8B, 0x41, 0x82, 0xB7, 0x82, 0xE9}),
         Bytes({0xBB, 0xD6, 0xB8, 0xB4, 0xB3, 0xF5, 0xCA, 0xBC, 0xC4, 0xAC, 0xC8, 0xCF, 0xB2, 0xCE, 0xCA, 0xFD, 0xD6,
                0xB5})},
    };
    return table;
}

TEST(StringTable, EveryEntryHoldsTheExactBytesInTableOrder) {
    const auto table = StringTable();
    // This must stop the test on failure, because the loop uses the same index for both tables and
    // would run past the end of a shorter expected one.
    ASSERT_EQ(table.size(), ExpectedTable().size());
    for (size_t i = 0; i < table.size(); ++i) {
        const ExpectedEntry& want = ExpectedTable()[i];
        SCOPED_TRACE("entry " + std::to_string(want.id));
        EXPECT_EQ(table[i].id, want.id);
        // A std::string must not be built from a null pointer, so the pointer is checked with
        // ASSERT before the comparison.
        ASSERT_NE(table[i].primary, nullptr);
        EXPECT_EQ(std::string(table[i].primary), want.primary);
        if (want.alternate.empty()) {
            EXPECT_EQ(table[i].alternate, nullptr);
        } else {
            ASSERT_NE(table[i].alternate, nullptr);
            EXPECT_EQ(std::string(table[i].alternate), want.alternate);
        }
    }
}

TEST(StringTable, LegalNoticeIsOneShortAsciiLine) {
    const std::string notice = GetString(1);
    EXPECT_FALSE(notice.empty());
    EXPECT_LT(notice.size(), 100u);
    // The range is printable ASCII, 0x20 to 0x7e. Bytes from 0x80 up fail whether char is signed
    // or not: they are either negative or above the upper bound. The cast to int prints the code
    // instead of a raw byte.
    for (char c : notice) EXPECT_TRUE(c >= 0x20 && c < 0x7f) << int(c);
}

TEST(GetString, UnknownIdsGiveADashAndEmptyEntriesAnEmptyText) {
    // -1 and 16 are the ids directly outside the table's 0 to 15.
    for (int32_t id : {-1, 16, 99, 1000}) EXPECT_STREQ(GetString(id), "-") << id;
    // Ids 5 and 10 are in the table with an empty text, which must not be confused with an unknown
    // id and its dash.
    EXPECT_STREQ(GetString(5), "");
    EXPECT_STREQ(GetString(10), "");
    // Both sides are char pointers, so this compares addresses and not characters.
    EXPECT_EQ(GetString(5), GetString(5));  // a stable pointer, for the checkbox side texts
}

TEST(GetString, SingleLanguageEntriesAreTheSameWhateverTheCodePage) {
    // 932 and 936 are the pages that go with the two languages, and 1252 stands for a page that
    // matches neither.
    for (unsigned code_page : {932u, 936u, 1252u}) {
        os::test::OverrideAnsiCodePage(code_page);
        for (const ExpectedEntry& want : ExpectedTable()) {
            if (!want.alternate.empty()) continue;
            EXPECT_EQ(std::string(GetString(want.id)), want.primary) << want.id << " " << code_page;
        }
    }
    // The override outlives the test unless it is removed, and would then decide the texts in
    // later tests of the same process.
    os::test::OverrideAnsiCodePage(std::nullopt);
}

// The test program's own command line carries no -L option, so the code
// page decides for the two-language entries.
TEST(GetString, WithoutTheOptionTheCodePageDecides) {
    // A language code other than 0 outranks the code page, so the expectations below hold only
    // without the option. The skip leaves the test before any override is set.
    if (LanguageCode() != 0) GTEST_SKIP() << "this process's command line has a -L option";
    os::test::OverrideAnsiCodePage(932u);
    // GetString must return the table's own pointer: EXPECT_EQ on two char pointers compares
    // addresses, so a copy with equal text would fail.
    EXPECT_EQ(GetString(12), StringTable()[12].primary);
    os::test::OverrideAnsiCodePage(936u);
    EXPECT_EQ(GetString(12), StringTable()[12].alternate);
    os::test::OverrideAnsiCodePage(1252u);
    // Page 1252 gets the alternate text, so 932 is the exception and the alternate is the
    // fallback.
    EXPECT_EQ(GetString(15), StringTable()[15].alternate);
    os::test::OverrideAnsiCodePage(std::nullopt);
}

// The code packs the option's characters into one number, the last character in the lowest byte; 0
// means no language was given.
struct LanguageCase {
    const char* line;
    uint32_t code;
};

void PrintTo(const LanguageCase& c, std::ostream* os) { *os << '"' << c.line << '"'; }

class LanguageOption : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(LanguageOption, ParsesTheLastOptionOutsideQuotes) {
    EXPECT_EQ(ParseLanguageOption(GetParam().line), GetParam().code) << GetParam().line;
}

// 'J' is 0x4A and 'P' is 0x50, which gives 0x4A50. Lower-case letters give the same code, so "-l
// jp" also ends up here.
constexpr uint32_t kJP = 0x4A50;
constexpr uint32_t kEN = 0x454E;

// Each further character moves the code up by one byte and pushes out the oldest once four are
// held. "abcdJP" therefore keeps C, D, J, P as 0x43444A50, and "JPN" fits whole as 0x4A504E.
// Spaces and tabs before the value are skipped, and the value ends at the next one.
INSTANTIATE_TEST_SUITE_P(
    Lines, LanguageOption,
    ::testing::Values(LanguageCase{"", 0}, LanguageCase{"AfterFX.exe", 0}, LanguageCase{"AfterFX.exe -L JP", kJP},
                      LanguageCase{"AfterFX.exe -l jp", kJP}, LanguageCase{"AfterFX.exe -LJP", kJP},
                      LanguageCase{"AfterFX.exe -ljP", kJP}, LanguageCase{"AfterFX.exe\t-L\tJP", kJP},
                      LanguageCase{"AfterFX.exe -L    JP  -x", kJP}, LanguageCase{"AfterFX.exe -L EN", kEN},
                      // The "-" must start a word.
                      LanguageCase{"AfterFX.exe x-L JP", 0},
                      // The first character of the line starts no word.
                      LanguageCase{"-L JP", 0},
                      // Quoted text hides options, even with spaces inside.
                      LanguageCase{"\"C:\\Program Files\\x -L JP\\AfterFX.exe\"", 0},
                      LanguageCase{"\"C:\\Program Files\\x -L JP\\AfterFX.exe\" -L JP", kJP},
                      LanguageCase{"AfterFX.exe \"-L JP\"", 0},
                      // An unclosed quote runs to the end of the line.
                      LanguageCase{"AfterFX.exe \"abc -L JP", 0},
                      // What follows a closing quote is still the same word.
                      LanguageCase{"AfterFX.exe \"a\"-L JP", 0},
                      // A later -L replaces an earlier one; at the end of the line it gives 0.
                      LanguageCase{"AfterFX.exe -L JP -L EN", kEN}, LanguageCase{"AfterFX.exe -L EN -L JP", kJP},
                      LanguageCase{"AfterFX.exe -L JP -L", 0}, LanguageCase{"AfterFX.exe -L", 0},
                      LanguageCase{"AfterFX.exe -L   ", 0},
                      // Only the last four characters stay; other options do nothing.
                      LanguageCase{"AfterFX.exe -L abcdJP", 0x43444A50}, LanguageCase{"AfterFX.exe -LJPN", 0x4A504E},
                      LanguageCase{"AfterFX.exe -x JP -M JP", 0}, LanguageCase{"AfterFX.exe --L JP", 0}));

// A true japanese flag means that the primary text is expected; false means the alternate.
struct SelectCase {
    uint32_t language;
    unsigned codePage;
    bool japanese;
};

// The language is printed in hexadecimal so that its characters can be read off byte by byte. The
// stream is set back to decimal for the code page, which would otherwise print 932 as 3a4.
void PrintTo(const SelectCase& c, std::ostream* os) {
    *os << "code " << std::hex << c.language << std::dec << ", page " << c.codePage;
}

class TextSelection : public ::testing::TestWithParam<SelectCase> {};

TEST_P(TextSelection, PicksShiftJisOnlyForJapanese) {
    const SelectCase c = GetParam();
    for (int32_t id = 12; id <= 15; ++id) {
        // FindString returns a pointer, which can be dereferenced without a check here because ids
        // 0 to 15 are all in the table.
        const StringEntry& entry = *FindString(id);
        EXPECT_EQ(SelectText(entry, c.language, c.codePage), c.japanese ? entry.primary : entry.alternate) << id;
    }
    // Entries without an alternate ignore the language.
    for (int32_t id = 0; id <= 11; ++id)
        EXPECT_EQ(SelectText(*FindString(id), c.language, c.codePage), FindString(id)->primary);
}

// A language code other than 0 settles the choice alone: kJP wins on page 1252, and kEN gets the
// alternate even on 932. The page counts only for code 0. The code is compared as a whole, so
// 0x4A5000, which is "JP" followed by a zero byte, is not Japanese, and page 932 does not rescue
// it.
INSTANTIATE_TEST_SUITE_P(Rule, TextSelection,
                         ::testing::Values(SelectCase{kJP, 1252, true}, SelectCase{kJP, 936, true},
                                           SelectCase{kJP, 932, true}, SelectCase{kEN, 932, false},
                                           SelectCase{0, 932, true}, SelectCase{0, 936, false},
                                           SelectCase{0, 1252, false}, SelectCase{0x4A5000, 932, false}));

}  // namespace
}  // namespace lunsen
