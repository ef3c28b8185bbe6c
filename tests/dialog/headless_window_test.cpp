// The headless window system that stands in for Windows in these tests: its
// templates match resources/dialogs.rc, and it delivers clicks, Escape and
// destruction the way Windows does.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "dialog_test_support.h"
#include "os/linux/dialog_headless_templates.h"
#include "settings/dialog/dialog.h"
#include "tests/seams/dialog_test_seam.h"

namespace lunsen {
namespace {

namespace seam = os::test_seam;
using os::headless::WindowKind;

// ---- the templates against the resource script -------------------------------

struct ScriptControl {
    // The script's keyword, such as PUSHBUTTON, compared as text with what ScriptKind returns.
    std::string kind;
    int id, x, y, cx, cy;
};

// `style` keeps the whole STYLE line; the comparison only searches it for WS_CHILD. `controls`
// keeps the order of the script, which the templates must share.
struct ScriptDialog {
    int id = 0, cx = 0, cy = 0;
    std::string style;
    std::vector<ScriptControl> controls;
};

// The DIALOGEX headers, STYLE lines and control lines of the script; the
// quoted texts are dropped and commas read as spaces.
std::vector<ScriptDialog> ReadResourceScript() {
    // An unreadable script becomes an empty text and so an empty list, which the size check in the
    // test then reports.
    const std::string text =
        dialogtest::FileText(std::string(LUNSEN_SOURCE_DIR) + "/resources/dialogs.rc").value_or("");
    std::vector<ScriptDialog> dialogs;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // Only lines that start with the slashes are skipped; an indented comment goes on to the
        // keyword checks below.
        if (line.rfind("//", 0) == 0) continue;
        // The text has to go before the line is split, since spaces or commas inside it would
        // shift the numbers behind it. A line like PUSHBUTTON L"a, b", 1010, 7, 9 is left as the
        // keyword and its numbers. A text without a closing quote takes the rest of the line with
        // it.
        if (auto open = line.find('"'); open != std::string::npos) {
            const auto close = line.find('"', open + 1);
            if (open > 0 && line[open - 1] == 'L') --open;  // a wide text
            line.erase(open, close == std::string::npos ? std::string::npos : close - open + 1);
        }
        for (char& c : line)
            if (c == ',') c = ' ';
        std::istringstream words(line);
        std::string first, second;
        words >> first;
        // STYLE and control lines belong to the dialog whose header was read last; before the
        // first header they are ignored.
        if (first == "STYLE" && !dialogs.empty()) {
            dialogs.back().style = line;
        } else if (first == "DEFPUSHBUTTON" || first == "PUSHBUTTON" || first == "AUTOCHECKBOX" ||
                   first == "GROUPBOX") {
            ScriptControl control{first, 0, 0, 0, 0, 0};
            // The order is that of the resource compiler's control statements once the text is
            // gone: id, x, y, width, height.
            words >> control.id >> control.x >> control.y >> control.cx >> control.cy;
            if (!dialogs.empty()) dialogs.back().controls.push_back(control);
        } else if (words >> second && second == "DIALOGEX") {
            ScriptDialog dialog;
            int x = -1, y = -1;
            // The id has to be written as a number. std::stoi throws on a symbolic name, which
            // would fail the test.
            dialog.id = std::stoi(first);
            // The position is read only to get past it to the size; it is not compared.
            words >> x >> y >> dialog.cx >> dialog.cy;
            dialogs.push_back(dialog);
        }
    }
    return dialogs;
}

// The switch has no default, so a compiler that checks enumerations can point out a new kind.
// Dialog falls out to "?", which matches no keyword of the script, so a dialog listed among the
// controls fails the comparison.
const char* ScriptKind(WindowKind kind) {
    switch (kind) {
    case WindowKind::DefPushButton: return "DEFPUSHBUTTON";
    case WindowKind::PushButton: return "PUSHBUTTON";
    case WindowKind::AutoCheckBox: return "AUTOCHECKBOX";
    case WindowKind::GroupBox: return "GROUPBOX";
    case WindowKind::Dialog: break;
    }
    return "?";
}

// Dialogs and controls are paired by position, so a changed order fails just like a changed
// number. The sizes are asserted before either list is indexed.
TEST(HeadlessTemplates, MatchTheResourceScript) {
    const std::vector<ScriptDialog> script = ReadResourceScript();
    ASSERT_EQ(script.size(), os::headless::kDialogTemplates.size());
    for (size_t i = 0; i < script.size(); ++i) {
        const auto& ours = os::headless::kDialogTemplates[i];
        SCOPED_TRACE(ours.id);
        EXPECT_EQ(script[i].id, ours.id);
        EXPECT_EQ(script[i].cx, ours.cx);
        EXPECT_EQ(script[i].cy, ours.cy);
        // Only the child flag of the style is compared; it decides whether a template may be
        // opened by itself as a modal dialog.
        EXPECT_EQ(script[i].style.find("WS_CHILD") != std::string::npos, ours.child);
        ASSERT_EQ(script[i].controls.size(), ours.controls.size());
        for (size_t c = 0; c < ours.controls.size(); ++c) {
            const auto& s = script[i].controls[c];
            const auto& o = ours.controls[c];
            EXPECT_EQ(s.kind, ScriptKind(o.kind));
            // Comparing vectors puts all five numbers into one failure message.
            EXPECT_EQ(std::vector<int>({s.id, s.x, s.y, s.cx, s.cy}), std::vector<int>({o.id, o.x, o.y, o.cx, o.cy}));
        }
    }
}

// The templates are picked by index, hence the asserts on their ids first. The figures fix the
// width as well: 226 + 50 + 7 makes both frame and page 283 units wide.
TEST(HeadlessTemplates, FrameHoldsThePageAboveTheOkButton) {
    const auto& frame = os::headless::kDialogTemplates[0];
    const auto& page = os::headless::kDialogTemplates[1];
    ASSERT_EQ(frame.id, 101);
    ASSERT_EQ(page.id, 103);
    EXPECT_EQ(frame.cx, page.cx);
    const auto& ok = frame.controls[0];
    EXPECT_EQ(ok.id, 1040);
    EXPECT_GE(ok.y, page.cy);                 // below the page
    EXPECT_EQ(frame.cx - (ok.x + ok.cx), 7);  // right margin
    EXPECT_EQ(frame.cy - (ok.y + ok.cy), 7);  // bottom margin
    EXPECT_EQ(std::vector<int>({ok.x, ok.cx, ok.cy}), std::vector<int>({226, 50, 14}));
}

// ---- message delivery -----------------------------------------------------------

// Logs the messages of one window: "name:init", "name:command:<id>:<state of
// check box 1011>", "name:destroy:with1011" (or no1011).
struct Logger : Dialog {
    // Holds the log by reference, so two loggers can write to one list and the order of messages
    // across both windows can be read from it. The list has to outlive them.
    Logger(std::string name, std::vector<std::string>& log) : name(std::move(name)), log(log) {}
    intptr_t HandleMessage(os::WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t) override {
        std::ostringstream entry;
        entry << name;
        if (message == os::WM_INITDIALOG) entry << ":init";
        // The item is looked up among the window's own children. The frame has no 1011, so its
        // commands log state 0.
        if (message == os::WM_COMMAND)
            entry << ":command:" << os::CommandId(wparam) << ":" << os::ItemCheckState(window, 1011);
        if (message == os::WM_DESTROY) entry << ":destroy:" << (os::DialogItem(window, 1011) ? "with1011" : "no1011");
        // Logged before the dialog is ended, so the command stands ahead of the destroy entries
        // that result from it.
        log.push_back(entry.str());
        // Different results for OK and Escape tell the tests which of the two ended the dialog.
        if (message == os::WM_COMMAND && os::CommandId(wparam) == 1040) os::EndModalDialog(window, 42);
        if (message == os::WM_COMMAND && os::CommandId(wparam) == os::IDCANCEL) os::EndModalDialog(window, 43);
        return 1;
    }
    std::string name;
    std::vector<std::string>& log;
};

// What is left once the dialog has ended: the value it returned and the messages of both windows
// in order.
struct Opened {
    intptr_t result = 0;
    std::vector<std::string> log;
};

// Opens frame 101 with page 103 inside, runs `script` on (frame, page).
Opened OpenFrameWithPage(const std::function<void(os::WindowHandle, os::WindowHandle)>& script, bool scripted = true) {
    Opened opened;
    Logger frame_logger("frame", opened.log);
    Logger page_logger("page", opened.log);
    const os::ModuleRef module = os::ModuleHandleFromPath("lunsen.aex");
    std::unique_ptr<seam::ScopedDialogUser> user;
    // Without a user object neither the page nor the script exists, and the dialog is left to the
    // window system's own ending.
    if (scripted)
        user = std::make_unique<seam::ScopedDialogUser>([&](os::WindowHandle frame) {
            // The page is created from the user's turn, after the frame's WM_INITDIALOG. Logs
            // therefore open with frame:init, page:init, script.
            os::WindowHandle page =
                os::ModelessDialog(module, 103, frame, &Dialog::DialogProc, page_logger.CreationParam());
            // A fatal assertion only leaves this lambda, so the modal call goes on without the
            // script having run.
            ASSERT_NE(page, nullptr);
            opened.log.push_back("script");
            script(frame, page);
        });
    // Does not return until the frame has ended, so the objects captured by reference above remain
    // alive while it shows.
    opened.result = os::ModalDialog(module, 101, nullptr, &Dialog::DialogProc, frame_logger.CreationParam());
    return opened;
}

// Each window is told before its own children go: the frame hears first, then the page, which can
// still find its check box. Code that reads controls in WM_DESTROY depends on this.
TEST(HeadlessWindows, DestroyReachesTheWindowBeforeItsChildren) {
    const Opened opened = OpenFrameWithPage([](os::WindowHandle frame, os::WindowHandle) { seam::Click(frame, 1040); });
    EXPECT_EQ(opened.result, 42);
    EXPECT_EQ(opened.log,
              (std::vector<std::string>{"frame:init", "page:init", "script", "frame:command:1040:0",
                                        "frame:destroy:no1011", "page:destroy:with1011"}));  // its controls still exist
}

// The first three entries come from opening, so the clicks start at index 3. The box reads 1, then
// 0, already within its own command. Button 1010 leaves the box alone, and Escape reaches the
// frame as a command with id 2, IDCANCEL.
TEST(HeadlessWindows, AutoCheckBoxTogglesBeforeItsCommandArrives) {
    const Opened opened = OpenFrameWithPage([](os::WindowHandle frame, os::WindowHandle page) {
        EXPECT_TRUE(seam::Click(page, 1011));
        EXPECT_TRUE(seam::Click(page, 1011));
        EXPECT_TRUE(seam::Click(page, 1010));
        seam::PressEscape(frame);
    });
    EXPECT_EQ(opened.result, 43);
    // Guards the indexing below; the destroy entries that follow are not of interest here.
    ASSERT_GE(opened.log.size(), 7u);
    EXPECT_EQ(opened.log[3], "page:command:1011:1");
    EXPECT_EQ(opened.log[4], "page:command:1011:0");
    EXPECT_EQ(opened.log[5], "page:command:1010:0");
    EXPECT_EQ(opened.log[6], "frame:command:2:0");
}

// A refused click returns false, toggles nothing and sends no command, which is why the log holds
// nothing beyond the six entries of an opening and an OK.
TEST(HeadlessWindows, DisabledOrMissingControlsTakeNoClick) {
    const Opened opened = OpenFrameWithPage([](os::WindowHandle frame, os::WindowHandle page) {
        EXPECT_TRUE(os::EnableItem(page, 1011, false));
        EXPECT_FALSE(seam::Click(page, 1011));
        EXPECT_EQ(os::ItemCheckState(page, 1011), os::BST_UNCHECKED);
        EXPECT_FALSE(seam::Click(page, 4711));
        EXPECT_FALSE(os::EnableItem(page, 4711, false));
        seam::Click(frame, 1040);
    });
    EXPECT_EQ(opened.log.size(), 6u);  // init x2, script, OK, destroy x2
}

// The "-" of the page's controls is a placeholder that shows when the dialog has failed to set a
// text. A text that is set must come back as the same bytes.
TEST(HeadlessWindows, ControlsStartWithTheirTemplateTexts) {
    OpenFrameWithPage([](os::WindowHandle frame, os::WindowHandle page) {
        for (int id : {1015, 1011, 1010, 1012}) EXPECT_EQ(seam::ItemText(page, id), "-") << id;
        EXPECT_EQ(seam::ItemText(frame, 1040), "\xe7\xa1\xae\xe5\xae\x9a");
        EXPECT_EQ(os::DialogItem(frame, 1011), nullptr);  // only direct children count
        EXPECT_TRUE(os::SetItemTextAnsi(page, 1015, "\x90\xDD\x92\xE8"));
        EXPECT_EQ(seam::ItemText(page, 1015), "\x90\xDD\x92\xE8");
        // Check state belongs to check boxes only.
        EXPECT_TRUE(os::CheckItem(page, 1010, os::BST_CHECKED));
        EXPECT_EQ(os::ItemCheckState(page, 1010), os::BST_UNCHECKED);
        seam::Click(frame, 1040);
    });
}

// With nobody to act, the dialog must still end or the test would hang. It ends by Escape, hence
// result 43 and command 2.
TEST(HeadlessWindows, WithoutScriptTheUserLeavesWithEscape) {
    const Opened opened = OpenFrameWithPage([](os::WindowHandle, os::WindowHandle) {}, false);
    EXPECT_EQ(opened.result, 43);
    EXPECT_EQ(opened.log, (std::vector<std::string>{"frame:init", "frame:command:2:0", "frame:destroy:no1011"}));
}

// This dialog takes each message and ends itself on none. Escape therefore changes nothing, and
// the modal call has to give up with -1 instead of waiting forever.
TEST(HeadlessWindows, DialogNobodyEndsReturnsMinusOne) {
    struct Stubborn : Dialog {
        intptr_t HandleMessage(os::WindowHandle, uint32_t, uintptr_t, intptr_t) override { return 1; }
    } stubborn;
    seam::ScopedDialogUser user([](os::WindowHandle frame) { seam::PressEscape(frame); });
    EXPECT_EQ(
        os::ModalDialog(os::ModuleHandleFromPath("x.aex"), 101, nullptr, &Dialog::DialogProc, stubborn.CreationParam()),
        -1);
}

// -1 is the same result for a missing module, an unknown template id (102) and a child template
// (103). The counter shows that no user was called for any of them.
TEST(HeadlessWindows, MissingModuleOrTemplateCreatesNothing) {
    int scripted = 0;
    seam::ScopedDialogUser user([&](os::WindowHandle) { ++scripted; });
    EXPECT_EQ(os::ModuleHandleFromPath(""), nullptr);
    EXPECT_EQ(os::ModuleHandleFromPath(nullptr), nullptr);
    EXPECT_EQ(os::ModalDialog(nullptr, 101, nullptr, &Dialog::DialogProc, 0), -1);
    const os::ModuleRef module = os::ModuleHandleFromPath("lunsen.aex");
    EXPECT_EQ(os::ModalDialog(module, 102, nullptr, &Dialog::DialogProc, 0), -1);
    EXPECT_EQ(os::ModalDialog(module, 103, nullptr, &Dialog::DialogProc, 0), -1);  // a child template
    EXPECT_EQ(scripted, 0);
}

// The event is created signalled and stays so until it is reset explicitly, so testing twice gives
// true twice. A null handle reads as not signalled.
TEST(HeadlessWindows, ManualResetEvent) {
    os::EventHandle event = os::CreateManualResetEvent(true);
    ASSERT_NE(event, nullptr);
    EXPECT_TRUE(os::IsEventSignalled(event));
    EXPECT_TRUE(os::IsEventSignalled(event));  // testing does not reset it
    os::ResetEventSignal(event);
    EXPECT_FALSE(os::IsEventSignalled(event));
    os::SignalEvent(event);
    EXPECT_TRUE(os::IsEventSignalled(event));
    os::CloseEvent(event);
    EXPECT_FALSE(os::IsEventSignalled(nullptr));
}

}  // namespace
}  // namespace lunsen
