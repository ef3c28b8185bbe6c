// The INI file beside the plug-in: where it is, what is read for which host,
// and exactly what is written.
#include <gtest/gtest.h>

#include <filesystem>

#include "settings/stored_defaults.h"
#include "settings_test_support.h"

namespace lunsen {
namespace {

using testing::HostWithIni;

struct PathCase {
    std::string plugin;
    std::string ini;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of PathCase. The path is cut to 60 characters because the length cases below hold up to 259,
// which would flood a test listing.
void PrintTo(const PathCase& c, std::ostream* os) { *os << '"' << c.plugin.substr(0, 60) << '"'; }

class DefaultsPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(DefaultsPath, ReplacesTheFileNamesExtension) {
    EXPECT_EQ(DefaultsFilePathFor(GetParam().plugin), GetParam().ini) << GetParam().plugin;
}

// The length limit applies to the result, not to the path given. 255 characters plus ".aex" come
// to 259 and swap to another 259, so the path is kept. 258 characters without an extension would
// grow to 262, and 257 plus ".x" is 259 going in but 261 coming out, so both give an empty path.
INSTANTIATE_TEST_SUITE_P(
    Paths, DefaultsPath,
    ::testing::Values(PathCase{"C:\\Program Files\\Adobe\\Plug-ins\\lunsen.aex",
                               "C:\\Program Files\\Adobe\\Plug-ins\\lunsen.ini"},
                      PathCase{"/opt/plug-ins/lunsen.so", "/opt/plug-ins/lunsen.ini"},
                      // Dots in folder names do not count; the file name's last dot does.
                      PathCase{"C:\\Adobe 2024.1\\v1.0.9\\lunsen.aex", "C:\\Adobe 2024.1\\v1.0.9\\lunsen.ini"},
                      PathCase{"/a.b/c.d/lunsen.x.aex", "/a.b/c.d/lunsen.x.ini"}, PathCase{"lunsen.aex", "lunsen.ini"},
                      PathCase{"lunsen.", "lunsen.ini"},
                      // No extension: ".ini" is appended instead of cutting into a folder name.
                      PathCase{"/a.b/c.d/lunsen", "/a.b/c.d/lunsen.ini"},
                      PathCase{"C:\\x.y\\lunsen", "C:\\x.y\\lunsen.ini"}, PathCase{"lunsen", "lunsen.ini"},
                      // No path: no INI file at all.
                      PathCase{"", ""},
                      // The longest path the host can give keeps its length.
                      PathCase{std::string(255, 'a') + ".aex", std::string(255, 'a') + ".ini"},
                      // A result longer than the host's 259 characters would name another file.
                      PathCase{std::string(258, 'a'), ""}, PathCase{std::string(257, 'a') + ".x", ""}));

// The path is asked from the host through in_data, so a changed plug-in path shows at the next
// call. An empty plug-in path gives an empty result rather than a bare ".ini".
TEST(DefaultsPath, ComesFromTheHostsPlatformData) {
    HostWithIni h;
    EXPECT_EQ(DefaultsFilePath(&h.host.inData()), h.iniPath());
    h.host.setPluginPath("");
    EXPECT_EQ(DefaultsFilePath(&h.host.inData()), "");
}

// Each value differs from its factory default (50 against 10, 40 against 70, grouping 0 against
// 1), so a key that is skipped on reading shows up as a mismatch.
constexpr const char* kAllTen =
    "[defaults]\r\nColorThreshold=50\r\nSoftness=40\r\nBias=30\r\nColorkeyEnable=1\r\n"
    "KeycolorR=1\r\nKeycolorG=2\r\nKeycolorB=3\r\nColorkeyThreshold=4\r\nColorkeyInvert=1\r\n"
    "[ui]\r\nColorkeyGroup=0\r\n";
// The values are matched to the fields by position and must stay in the order of the keys in
// kAllTen.
constexpr ParamSnapshot kAllTenValues{50, 40, 30, 1, 1, 2, 3, 4, 1, 0};

TEST(ReadStoredDefaults, MissingFileKeepsTheFactoryValues) {
    HostWithIni h;
    ParamSnapshot s = FactoryDefaults;
    ReadStoredDefaults(s, &h.host.inData());
    EXPECT_EQ(s, FactoryDefaults);
    // Reading must not create the file as a side effect.
    EXPECT_FALSE(std::filesystem::exists(h.iniPath()));
}

TEST(ReadStoredDefaults, MissingKeysKeepTheSnapshotsValues) {
    HostWithIni h;
    // Bare line feeds are accepted here, although a new file is written with CR LF. The [ui]
    // section is present but has no key, which must count the same as a missing one.
    h.writeIni("[defaults]\nSoftness=40\n[ui]\n");
    // Ten different numbers expose a value stored in the wrong field. Several are no factory
    // values, so the test also shows that a missing key keeps what the caller passed in and does
    // not reset it.
    ParamSnapshot s{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    ReadStoredDefaults(s, &h.host.inData());
    EXPECT_EQ(s, (ParamSnapshot{1, 40, 3, 4, 5, 6, 7, 8, 9, 10}));
}

// With legacy set, the test expects just ColorkeyGroup to come from the file; otherwise all ten
// values do.
struct HostCase {
    A_long applId;
    int major, minor;
    bool legacy;
};

void PrintTo(const HostCase& c, std::ostream* os) {
    *os << (c.applId == PF_APPL_ID_PREMIERE ? "Premiere " : "After Effects ") << c.major << '.' << c.minor;
}

class ReadByHost : public ::testing::TestWithParam<HostCase> {};

TEST_P(ReadByHost, LegacyAfterEffectsReadsOnlyTheGrouping) {
    HostWithIni h;
    h.host.setProfile(GetParam().applId == PF_APPL_ID_PREMIERE ? hostsim::PremierePro() : hostsim::AfterEffects());
    h.host.setVersion(GetParam().major, GetParam().minor);
    h.writeIni(kAllTen);
    ParamSnapshot s = FactoryDefaults;
    ReadStoredDefaults(s, &h.host.inData());
    ParamSnapshot only_group = FactoryDefaults;
    only_group.ColorkeyGroup = 0;
    // kAllTen holds grouping 0 while the factory value is 1, so the legacy result differs from the
    // factory snapshot in exactly that field.
    EXPECT_EQ(s, GetParam().legacy ? only_group : kAllTenValues);
}

// The boundary lies between After Effects 12.11 and 12.12. Version 11.30 guards the order of
// comparison: its minor number is above 12, yet the lower major number makes it legacy. Premiere
// with the same 12.11 reads everything, so the version alone does not decide.
INSTANTIATE_TEST_SUITE_P(Hosts, ReadByHost,
                         ::testing::Values(HostCase{PF_APPL_ID_AFTER_EFFECTS, 12, 11, true},
                                           HostCase{PF_APPL_ID_AFTER_EFFECTS, 11, 30, true},
                                           HostCase{PF_APPL_ID_AFTER_EFFECTS, 12, 12, false},
                                           HostCase{PF_APPL_ID_AFTER_EFFECTS, 13, 2, false},
                                           HostCase{PF_APPL_ID_PREMIERE, 12, 11, false},
                                           HostCase{PF_APPL_ID_PREMIERE, 11, 0, false},
                                           HostCase{PF_APPL_ID_PREMIERE, 13, 2, false}));

TEST(ReadStoredDefaults, ValuesOutsideTheRangesLeaveTheDefaults) {
    // Every control's own case is in stored_defaults_range_test.cpp.
    HostWithIni h;
    // Each bad value is dropped on its own and is not clamped: Softness=400 leaves the factory 70
    // and ColorThreshold=0 leaves 10. KeycolorG=7 comes after four rejected keys and must still be
    // taken.
    h.writeIni("[defaults]\nColorThreshold=0\nSoftness=400\nBias=-7\nKeycolorR=300\nKeycolorG=7\n");
    ParamSnapshot s = FactoryDefaults;
    ReadStoredDefaults(s, &h.host.inData());
    ParamSnapshot expected = FactoryDefaults;
    expected.KeycolorG = 7;
    EXPECT_EQ(s, expected);
}

TEST(WriteStoredDefaults, FactoryValuesWithoutGroupGiveExactlyTheTenKeys) {
    HostWithIni h;
    ParamSnapshot s = FactoryDefaults;
    // The factory grouping is 1, so the 0 in the last line of the file proves that the value comes
    // from the snapshot.
    s.ColorkeyGroup = 0;
    WriteStoredDefaults(s, &h.host.inData());
    EXPECT_EQ(h.ini(),
              "[defaults]\r\nColorThreshold=10\r\nSoftness=70\r\nBias=0\r\nColorkeyEnable=0\r\n"
              "KeycolorR=255\r\nKeycolorG=255\r\nKeycolorB=255\r\nColorkeyThreshold=0\r\n"
              "ColorkeyInvert=0\r\n[ui]\r\nColorkeyGroup=0\r\n");
}

TEST(WriteStoredDefaults, NegativeAndLargeValuesAsDecimalText) {
    HostWithIni h;
    // The writer stores what it is given; ranges are applied on reading. The lowest int is spelled
    // as a subtraction because the literal 2147483648 does not fit an int.
    WriteStoredDefaults(ParamSnapshot{-5, 2147483647, -2147483647 - 1, 0, 0, 0, 0, 0, 0, -1}, &h.host.inData());
    const std::string text = h.ini();
    // The line breaks on both sides make the search match a whole line, so "-5" cannot be found
    // inside "-50" or behind a longer key name.
    EXPECT_NE(text.find("\r\nColorThreshold=-5\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\nSoftness=2147483647\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\nBias=-2147483648\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\nColorkeyGroup=-1\r\n"), std::string::npos) << text;
}

TEST(WriteStoredDefaults, ReadsBackWhatItWrote) {
    HostWithIni h;
    WriteStoredDefaults(kAllTenValues, &h.host.inData());
    // Starting from factory values, all of which differ from those written, means that equality
    // below can only come from the file.
    ParamSnapshot s = FactoryDefaults;
    ReadStoredDefaults(s, &h.host.inData());
    EXPECT_EQ(s, kAllTenValues);
}

TEST(WriteStoredDefaults, LegacyAfterEffectsWritesOnlyTheGrouping) {
    HostWithIni h;
    h.host.setVersion(12, 11);
    // The stored Softness equals the snapshot's 40, so the proof that [defaults] is left alone is
    // that none of its other keys appear. The missing [ui] section is added at the end.
    h.writeIni("[defaults]\r\nSoftness=40\r\n");
    WriteStoredDefaults(kAllTenValues, &h.host.inData());
    EXPECT_EQ(h.ini(), "[defaults]\r\nSoftness=40\r\n[ui]\r\nColorkeyGroup=0\r\n");
}

TEST(WriteStoredDefaults, KeepsTheRestOfTheFile) {
    HostWithIni h;
    // Softness is changed in place and keeps its position. The missing keys follow the section's
    // last key, before the blank line, and take over the file's bare line feeds. The comment and
    // the [other] section come through unchanged.
    h.writeIni("; mine\n[other]\nx=1\n[defaults]\nSoftness=1\n\n[ui]\nColorkeyGroup=1\n");
    ParamSnapshot s = FactoryDefaults;
    WriteStoredDefaults(s, &h.host.inData());
    EXPECT_EQ(h.ini(),
              "; mine\n[other]\nx=1\n[defaults]\nSoftness=70\nColorThreshold=10\nBias=0\n"
              "ColorkeyEnable=0\nKeycolorR=255\nKeycolorG=255\nKeycolorB=255\n"
              "ColorkeyThreshold=0\nColorkeyInvert=0\n\n[ui]\nColorkeyGroup=1\n");
}

TEST(StoredDefaults, WithoutAPluginPathNothingIsReadOrWritten) {
    HostWithIni h;
    h.host.setPluginPath("");
    const auto cwd = std::filesystem::current_path();
    // An empty path wrongly used as a relative name would put a file into the working directory.
    // Moving that to the empty test folder makes such a file visible to the check at the end. The
    // working directory belongs to the whole process, so it is restored before anything is
    // checked.
    std::filesystem::current_path(h.dir.path());
    ParamSnapshot s = FactoryDefaults;
    WriteStoredDefaults(kAllTenValues, &h.host.inData());
    ReadStoredDefaults(s, &h.host.inData());
    std::filesystem::current_path(cwd);
    EXPECT_EQ(s, FactoryDefaults);
    EXPECT_TRUE(std::filesystem::is_empty(h.dir.path()));
}

TEST(StoredDefaults, AFailingPlatformQueryMeansNoFile) {
    HostWithIni h;
    // A readable file with ten non-factory values is in place, so the factory result can only come
    // from the failed path query.
    h.writeIni(kAllTen);
    h.host.failCallback(hostsim::Callback::GetPlatformData, PF_Err_BAD_CALLBACK_PARAM);
    ParamSnapshot s = FactoryDefaults;
    ReadStoredDefaults(s, &h.host.inData());
    EXPECT_EQ(s, FactoryDefaults);
}

}  // namespace
}  // namespace lunsen
