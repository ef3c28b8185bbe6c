// PF_Cmd_DO_DIALOG end to end on the headless window system: a scripted user
// works the dialog, and the INI file beside the plug-in and the next
// parameter setup show what was stored.
#include <gtest/gtest.h>

#include "dialog_test_support.h"
#include "settings/dialog/dialog_ids.h"
#include "settings/strings.h"
#include "tests/seams/dialog_test_seam.h"
#include "tests/seams/os_test_seam.h"

namespace lunsen {
namespace {

namespace seam = os::test_seam;
using dialogtest::EffectHost;
using dialogtest::FileText;
using dialogtest::IniValues;
using dialogtest::StoredKeys;
using dialogtest::TempDir;

// In the order that StoredKeys expects: ColorThreshold, Softness, Bias, ColorkeyEnable, the three
// Keycolor channels, ColorkeyThreshold, ColorkeyInvert, ColorkeyGroup.
constexpr int kFactory[10] = {10, 70, 0, 0, 255, 255, 255, 0, 0, 1};

// Runs DO_DIALOG with `script` as the user; returns the command's result and
// counts how often the dialog reached the user.
struct DialogRun {
    // Starts as an error value, so a command that was not run does not look like PF_Err_NONE.
    PF_Err result = -1;
    int shown = 0;
};

// `failing_template` names the template whose creation is to fail; the default 0 lets all of them
// succeed. The user object lives only as long as this call, so scripts do not carry over into the
// next run.
DialogRun RunDialog(EffectHost& effect, const std::function<void(os::WindowHandle)>& script, int failing_template = 0) {
    DialogRun run;
    seam::ScopedDialogUser user(
        [&](os::WindowHandle frame) {
            // Counted before the script, so a failed assertion inside it does not hide that the
            // dialog was shown.
            ++run.shown;
            script(frame);
        },
        failing_template);
    run.result = effect.host.doDialog();
    return run;
}

// ---- closing without a change -------------------------------------------------

struct UnchangedCase {
    const char* name;
    // Empty means that there is no file, and then none may exist afterwards either.
    std::optional<std::string> iniBefore;
    bool escape;  // close with Escape instead of OK
};

class OptionsUnchanged : public testing::TestWithParam<UnchangedCase> {};

TEST_P(OptionsUnchanged, WritesNothing) {
    TempDir dir;
    EffectHost effect(dir);
    ASSERT_EQ(effect.setupResult, PF_Err_NONE);
    // Written after the effect's setup, so only the dialog gets to see this content.
    if (GetParam().iniBefore) dialogtest::WriteFile(effect.ini, *GetParam().iniBefore);
    effect.host.setSlider(2, 40);  // a changed parameter alone is no change of the settings

    const bool escape = GetParam().escape;
    const DialogRun run = RunDialog(effect, [escape](os::WindowHandle frame) {
        if (escape)
            seam::PressEscape(frame);
        else
            EXPECT_TRUE(seam::Click(frame, kOkButton));
    });
    EXPECT_EQ(run.result, PF_Err_NONE);
    EXPECT_EQ(run.shown, 1);
    // Compares whole texts, byte for byte, so a rewrite with equal values but another layout or
    // line ending fails too.
    EXPECT_EQ(FileText(effect.ini), GetParam().iniBefore);
}

// The cases cover both ways to close without a file, a file with stored settings, and one holding
// only a comment and a foreign section, which must survive untouched.
INSTANTIATE_TEST_SUITE_P(
    Dialog, OptionsUnchanged,
    testing::Values(UnchangedCase{"NoFileOk", std::nullopt, false}, UnchangedCase{"NoFileEscape", std::nullopt, true},
                    UnchangedCase{"StoredFileOk", "[defaults]\r\nSoftness=55\r\n[ui]\r\nColorkeyGroup=0\r\n", false},
                    UnchangedCase{"UnrelatedFileOk", "; notes\n[other]\nx = 1\n", false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the two default buttons ----------------------------------------------------

TEST(OptionsDialog, StoreCurrentMakesTheNextSetupOfferTheValues) {
    TempDir dir;
    {
        EffectHost effect(dir);
        ASSERT_EQ(effect.setupResult, PF_Err_NONE);
        // Without this the current values would equal the factory's, and storing them would be no
        // change and write nothing.
        effect.host.setSlider(2, 40);  // Softness
        const DialogRun run = RunDialog(effect, [](os::WindowHandle frame) {
            const os::WindowHandle page = seam::ChildDialog(frame);
            ASSERT_NE(page, nullptr);
            EXPECT_TRUE(seam::Click(page, kStoreCurrentButton));
            EXPECT_TRUE(seam::Click(frame, kOkButton));
        });
        EXPECT_EQ(run.result, PF_Err_NONE);
        // One changed value is enough to have all ten keys written, the unchanged ones with their
        // factory values.
        const int stored[10] = {10, 40, 0, 0, 255, 255, 255, 0, 0, 1};
        EXPECT_EQ(IniValues(FileText(effect.ini).value_or("")), StoredKeys(stored));
    }
    // A new instance on the same folder repeats the setup and so reads the INI just written.
    // Parameter 2 now offers 40, while parameter 1 keeps its 10.
    EffectHost next(dir);  // the next start of the host
    ASSERT_EQ(next.setupResult, PF_Err_NONE);
    EXPECT_EQ(next.SliderDefault(2), 40);
    EXPECT_EQ(next.SliderDefault(1), 10);
}

// Each value is unlike its neighbours where the type allows it, so a swapped pair would show.
// Parameter ids and stored order differ: parameter 7 is Bias and lands third, and the colour of
// parameter 4 fills three keys. The tenth key, the grouping, is no parameter and keeps its 1.
TEST(OptionsDialog, StoreCurrentCopiesAllNineValues) {
    TempDir dir;
    EffectHost effect(dir);
    ASSERT_EQ(effect.setupResult, PF_Err_NONE);
    effect.host.setSlider(1, 33);
    effect.host.setSlider(2, 44);
    effect.host.setSlider(7, 55);
    effect.host.setCheckbox(3, true);
    effect.host.setColor(4, 1, 2, 3);
    effect.host.setSlider(5, 66);
    effect.host.setCheckbox(6, true);
    RunDialog(effect, [](os::WindowHandle frame) {
        seam::Click(seam::ChildDialog(frame), kStoreCurrentButton);
        // Escape stores as OK does; leaving this way does not undo the button.
        seam::PressEscape(frame);
    });
    const int stored[10] = {33, 44, 55, 1, 1, 2, 3, 66, 1, 1};
    EXPECT_EQ(IniValues(FileText(effect.ini).value_or("")), StoredKeys(stored));
}

// Both buttons work on the same pending settings, so the last one pressed decides: Softness goes
// from 55 to 40 to 70, and only the end state reaches the file.
TEST(OptionsDialog, RestoreFactoryAfterStoreCurrentStoresTheFactoryValues) {
    TempDir dir;
    {
        EffectHost effect(dir);
        ASSERT_EQ(effect.setupResult, PF_Err_NONE);
        // Stored defaults that differ from the factory's, so restoring them is a change.
        dialogtest::WriteFile(effect.ini, "[defaults]\nSoftness=55\nBias=9\n");
        effect.host.setSlider(2, 40);
        RunDialog(effect, [](os::WindowHandle frame) {
            const os::WindowHandle page = seam::ChildDialog(frame);
            EXPECT_TRUE(seam::Click(page, kStoreCurrentButton));
            EXPECT_TRUE(seam::Click(page, kRestoreFactoryButton));
            EXPECT_TRUE(seam::Click(frame, kOkButton));
        });
        EXPECT_EQ(IniValues(FileText(effect.ini).value_or("")), StoredKeys(kFactory));
    }
    EffectHost next(dir);
    // Parameter 2 is Softness and 7 is Bias, the two that the file had set to 55 and 9.
    EXPECT_EQ(next.SliderDefault(2), 70);
    EXPECT_EQ(next.SliderDefault(7), 0);
}

// ---- the grouping check box -----------------------------------------------------

TEST(OptionsDialog, UncheckingTheGroupAndEscapeStoresGroupZero) {
    TempDir dir;
    {
        EffectHost effect(dir);
        ASSERT_EQ(effect.setupResult, PF_Err_NONE);
        // The count while grouping is on. It falls to 8 at the next setup, once the stored group
        // value is 0.
        EXPECT_EQ(effect.host.outData().num_params, 10);
        RunDialog(effect, [](os::WindowHandle frame) {
            const os::WindowHandle page = seam::ChildDialog(frame);
            EXPECT_EQ(os::ItemCheckState(page, kGroupKeyCheckBox), os::BST_CHECKED);
            EXPECT_TRUE(seam::Click(page, kGroupKeyCheckBox));
            EXPECT_EQ(os::ItemCheckState(page, kGroupKeyCheckBox), os::BST_UNCHECKED);
            seam::PressEscape(frame);  // Cancel keeps the edit
        });
        // The factory values with only the last one, the grouping, turned to 0.
        int stored[10] = {10, 70, 0, 0, 255, 255, 255, 0, 0, 0};
        EXPECT_EQ(IniValues(FileText(effect.ini).value_or("")), StoredKeys(stored));
    }
    EffectHost next(dir);
    ASSERT_EQ(next.setupResult, PF_Err_NONE);
    EXPECT_EQ(next.host.outData().num_params, 8);
}

// What counts is the state at closing compared with the state at opening, not whether anything was
// clicked: 1 to 0 and back to 1 writes no file.
TEST(OptionsDialog, CheckingTwiceIsNoChange) {
    TempDir dir;
    EffectHost effect(dir);
    RunDialog(effect, [](os::WindowHandle frame) {
        const os::WindowHandle page = seam::ChildDialog(frame);
        seam::Click(page, kGroupKeyCheckBox);
        seam::Click(page, kGroupKeyCheckBox);
        seam::Click(frame, kOkButton);
    });
    EXPECT_EQ(FileText(effect.ini), std::nullopt);
}

// `checkState` is what the box must show when the page opens, before the user touches it.
struct OpeningCase {
    const char* name;
    std::optional<std::string> iniBefore;
    uint32_t checkState;
};

class OptionsOpening : public testing::TestWithParam<OpeningCase> {};

TEST_P(OptionsOpening, CheckBoxShowsTheStoredGrouping) {
    TempDir dir;
    EffectHost effect(dir);
    if (GetParam().iniBefore) dialogtest::WriteFile(effect.ini, *GetParam().iniBefore);
    // 99 is no check state, so a script that did not run fails the comparison.
    uint32_t seen = 99;
    RunDialog(effect, [&](os::WindowHandle frame) {
        seen = os::ItemCheckState(seam::ChildDialog(frame), kGroupKeyCheckBox);
        seam::Click(frame, kOkButton);
    });
    EXPECT_EQ(seen, GetParam().checkState);
    // Reading the settings to fill the page must not write them back, and a missing file must not
    // be created.
    EXPECT_EQ(FileText(effect.ini), GetParam().iniBefore);
}

INSTANTIATE_TEST_SUITE_P(Dialog, OptionsOpening,
                         testing::Values(OpeningCase{"NoFile", std::nullopt, os::BST_CHECKED},
                                         OpeningCase{"GroupZero", "[ui]\nColorkeyGroup=0\n", os::BST_UNCHECKED},
                                         OpeningCase{"GroupOne", "[ui]\nColorkeyGroup=1\n", os::BST_CHECKED}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OptionsDialog, OutOfRangeGroupValueOpensAsTheFactoryValue) {
    // A stored 5 is no grouping value (0 or 1), so it is not used: the box
    // opens with the factory value, checked, and left so it changes nothing
    // and nothing is written; unchecked, the 0 is stored.
    for (const bool uncheck : {false, true}) {
        SCOPED_TRACE(uncheck ? "unchecked" : "left checked");
        TempDir dir;
        EffectHost effect(dir);
        dialogtest::WriteFile(effect.ini, "[ui]\nColorkeyGroup=5\n");
        // The box goes from 1 to 0 when unchecked, which is a change and replaces the 5; left
        // alone it stays at the factory value and the file is not touched.
        RunDialog(effect, [&](os::WindowHandle frame) {
            const os::WindowHandle page = seam::ChildDialog(frame);
            EXPECT_EQ(os::ItemCheckState(page, kGroupKeyCheckBox), os::BST_CHECKED);
            if (uncheck) {
                EXPECT_TRUE(seam::Click(page, kGroupKeyCheckBox));
            }
            seam::Click(frame, kOkButton);
        });
        // Only the grouping key is looked at, since the other keys depend on whether the file was
        // written.
        EXPECT_EQ(IniValues(FileText(effect.ini).value_or(""))["ui/ColorkeyGroup"], uncheck ? "0" : "5");
    }
}

// ---- host generations -------------------------------------------------------------

struct HostCase {
    const char* name;
    A_long applId;
    int major, minor;
    // The expected outcome: true where the two buttons for the defaults must be disabled.
    bool legacy;
};

class OptionsHosts : public testing::TestWithParam<HostCase> {};

// On a legacy host both buttons are disabled but the grouping box still works. The one click on
// the box makes sure that there is a change to store in either case.
TEST_P(OptionsHosts, LegacyAfterEffectsOnlyChangesTheGrouping) {
    const HostCase& c = GetParam();
    TempDir dir;
    EffectHost effect(dir, c.major, c.minor, c.applId);
    ASSERT_EQ(effect.setupResult, PF_Err_NONE);
    // Differs from the stored default, so a button that worked when it should not would leave
    // Softness=40 in the file.
    effect.host.setSlider(2, 40);
    RunDialog(effect, [&](os::WindowHandle frame) {
        const os::WindowHandle page = seam::ChildDialog(frame);
        EXPECT_EQ(seam::IsItemEnabled(page, kStoreCurrentButton), !c.legacy);
        EXPECT_EQ(seam::IsItemEnabled(page, kRestoreFactoryButton), !c.legacy);
        EXPECT_TRUE(seam::IsItemEnabled(page, kGroupKeyCheckBox));
        // Does double duty: a disabled button refuses the click, while on other hosts the click
        // stores the current values checked below.
        EXPECT_EQ(seam::Click(page, kStoreCurrentButton), !c.legacy);
        EXPECT_TRUE(seam::Click(page, kGroupKeyCheckBox));
        seam::Click(frame, kOkButton);
    });
    const auto values = IniValues(FileText(effect.ini).value_or(""));
    if (c.legacy) {
        // The whole map is compared, so a legacy host must not write a single key of the
        // [defaults] section.
        EXPECT_EQ(values, (std::map<std::string, std::string>{{"ui/ColorkeyGroup", "0"}}));
    } else {
        // Both edits end up in one write: Softness 40 from the button and grouping 0 from the box.
        const int stored[10] = {10, 40, 0, 0, 255, 255, 255, 0, 0, 0};
        EXPECT_EQ(values, StoredKeys(stored));
    }
}

// The limit lies between After Effects 12.11 and 12.12. Premiere at 12.11 is not legacy, so the
// version alone does not decide; the application id counts as well.
INSTANTIATE_TEST_SUITE_P(Dialog, OptionsHosts,
                         testing::Values(HostCase{"AfterEffects12_11", PF_APPL_ID_AFTER_EFFECTS, 12, 11, true},
                                         HostCase{"AfterEffects11_0", PF_APPL_ID_AFTER_EFFECTS, 11, 0, true},
                                         HostCase{"AfterEffects12_12", PF_APPL_ID_AFTER_EFFECTS, 12, 12, false},
                                         HostCase{"AfterEffects13_2", PF_APPL_ID_AFTER_EFFECTS, 13, 2, false},
                                         HostCase{"Premiere12_11", PF_APPL_ID_PREMIERE, 12, 11, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- texts ------------------------------------------------------------------------

struct TextCase {
    // Also names the test, so it may hold only letters, digits and underscores.
    const char* name;
    unsigned codePage;
    // Given as escapes, so the bytes do not depend on the encoding of this source or on the
    // compiler's character set.
    const char* groupBox;  // string 12, byte for byte
    const char* checkBox;  // string 13
};

class OptionsTexts : public testing::TestWithParam<TextCase> {};

// The override comes before the effect is created, so setup and dialog both run under the chosen
// code page.
TEST_P(OptionsTexts, PageShowsTheStringTableBytesUnchanged) {
    os::test::OverrideAnsiCodePage(GetParam().codePage);
    TempDir dir;
    EffectHost effect(dir);
    std::map<int, std::string> texts;
    RunDialog(effect, [&](os::WindowHandle frame) {
        const os::WindowHandle page = seam::ChildDialog(frame);
        // The texts are fetched while the dialog is open, since its controls no longer exist once
        // it has closed.
        for (int id : {kSettingsGroupBox, kGroupKeyCheckBox, kStoreCurrentButton, kRestoreFactoryButton})
            texts[id] = seam::ItemText(page, id);
        seam::Click(frame, kOkButton);
    });
    EXPECT_EQ(texts[kSettingsGroupBox], GetParam().groupBox);
    EXPECT_EQ(texts[kGroupKeyCheckBox], GetParam().checkBox);
    // GetString is called while the code page is still overridden; after the reset below it could
    // answer in another language.
    EXPECT_EQ(texts[kStoreCurrentButton], GetString(14));
    EXPECT_EQ(texts[kRestoreFactoryButton], GetString(15));
    // Rules out the template's placeholder, which the control would show if no text had been set.
    EXPECT_NE(texts[kStoreCurrentButton], "-");
    // The override is global state that later tests would inherit. The checks above are EXPECTs,
    // which do not leave the test, so a mismatch still gets here.
    os::test::OverrideAnsiCodePage(std::nullopt);
}

// One row for each code page, compared as raw bytes in that code page with no conversion between.
INSTANTIATE_TEST_SUITE_P(
    Dialog, OptionsTexts,
    testing::Values(TextCase{"Chinese936", 936,
                             "\xC9\xE8\xD6\xC3\x20\x28\xCF\xC2\xB4\xCE\xC6\xF4\xB6\xAF\xC9\xFA\xD0\xA7\x29",
                             "\xB7\xD6\xD7\xE9\xC9\xAB\xBC\xFC\xB2\xCE\xCA\xFD"},
                    TextCase{"Japanese932", 932,
                             "\x90\xDD\x92\xE8\x20\x81\x69\x8E\x9F\x89\xF1\x8B\x4E\x93\xAE\x82\xA9\x82\xE7\x97"
                             "\x4C\x8C\xF8\x82\xC9\x82\xC8\x82\xE8\x82\xDC\x82\xB7\x81\x6A",
                             "\x83\x4A\x83\x89\x81\x5B\x83\x4C\x81\x5B\x8A\xD6\x98\x41\x82\xCC\x83\x70\x83\x89"
                             "\x83\x81\x81\x5B\x83\x5E\x82\xF0\x8A\x4B\x91\x77\x89\xBB\x82\xB7\x82\xE9"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- failures ---------------------------------------------------------------------

TEST(OptionsDialog, PageThatCannotBeCreatedClosesTheFrameAndWritesNothing) {
    // The frame itself can be created here, and only its page fails. The user is not called and
    // the changed slider is not stored, yet the command reports success to the host.
    TempDir dir;
    EffectHost effect(dir);
    effect.host.setSlider(2, 40);
    const DialogRun run = RunDialog(
        effect, [](os::WindowHandle frame) { seam::Click(frame, kOkButton); }, kSettingsPageTemplate);
    EXPECT_EQ(run.result, PF_Err_NONE);
    EXPECT_EQ(run.shown, 0);  // closed during its own initialisation
    EXPECT_EQ(FileText(effect.ini), std::nullopt);
}

// Here the failure comes one step earlier than above, with no frame at all; the host sees the same
// result and the folder stays without an INI.
TEST(OptionsDialog, FrameThatCannotBeCreatedWritesNothing) {
    TempDir dir;
    EffectHost effect(dir);
    const DialogRun run = RunDialog(
        effect, [](os::WindowHandle frame) { seam::Click(frame, kOkButton); }, kOptionsFrameTemplate);
    EXPECT_EQ(run.result, PF_Err_NONE);
    EXPECT_EQ(run.shown, 0);
    EXPECT_EQ(FileText(effect.ini), std::nullopt);
}

TEST(OptionsDialog, WithoutBasicSuiteFailsBeforeShowingAnything) {
    TempDir dir;
    EffectHost effect(dir);
    // Set after the constructor has run the setup, so only the dialog command meets the null
    // suite.
    effect.host.setBasicSuiteNull(true);
    const DialogRun run = RunDialog(effect, [](os::WindowHandle frame) { seam::Click(frame, kOkButton); });
    EXPECT_EQ(run.result, PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(run.shown, 0);
}

TEST(OptionsDialog, AsksTheHostForNoSuite) {
    TempDir dir;
    EffectHost effect(dir);
    // Taken after setup, so suites acquired there do not count; the difference is down to the
    // dialog command alone.
    const int before = effect.host.totalAcquires();
    RunDialog(effect, [](os::WindowHandle frame) { seam::Click(frame, kOkButton); });
    EXPECT_EQ(effect.host.totalAcquires(), before);
    EXPECT_TRUE(effect.host.allSuitesReleased());
}

TEST(OptionsDialog, WithoutPluginPathShowsNoDialogAndSucceeds) {
    // No path, no module to load the templates from.
    TempDir dir;
    EffectHost effect(dir);
    // Setup has already had its platform data, so the failure hits only the dialog command.
    effect.host.failCallback(hostsim::Callback::GetPlatformData, PF_Err_BAD_CALLBACK_PARAM);
    const DialogRun run = RunDialog(effect, [](os::WindowHandle frame) { seam::Click(frame, kOkButton); });
    EXPECT_EQ(run.result, PF_Err_NONE);
    EXPECT_EQ(run.shown, 0);
    EXPECT_EQ(FileText(effect.ini), std::nullopt);
}

}  // namespace
}  // namespace lunsen
