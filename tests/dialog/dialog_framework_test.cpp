// The dialog classes on the headless window system: the dialog procedure's
// routing, DialogWindow's show/close cycle and its idle event, and where the
// Options frame places itself.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dialog_test_support.h"
#include "settings/dialog/dialog_ids.h"
#include "settings/dialog/dialog_window.h"
#include "tests/seams/dialog_test_seam.h"

namespace lunsen {
namespace {

namespace seam = os::test_seam;

// Records what reaches it and answers with a fixed value.
struct ProbeDialog : Dialog {
    intptr_t HandleMessage(os::WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t) override {
        // The id is decoded for each message, not just WM_COMMAND; for other messages it is merely
        // the low part of wparam and the tests do not look at it.
        seen.push_back({window, message, os::CommandId(wparam)});
        return answer;
    }
    struct Message {
        os::WindowHandle window;
        uint32_t message;
        int id;
    };
    std::vector<Message> seen;
    // Nonzero, so an answer that came through this object differs from the 0 that DialogProc gives
    // when no object is reached.
    intptr_t answer = 5;
};

// The first call carries a valid object in lparam, so a zero result and an empty log show that the
// null window is rejected before the object is used.
TEST(DialogProc, NullWindowGivesZeroAndReachesNoObject) {
    ProbeDialog probe;
    EXPECT_EQ(Dialog::DialogProc(nullptr, os::WM_INITDIALOG, 0, probe.CreationParam()), 0);
    EXPECT_EQ(Dialog::DialogProc(nullptr, os::WM_COMMAND, kOkButton, 0), 0);
    EXPECT_TRUE(probe.seen.empty());
}

// A window has user data 0 until WM_INITDIALOG stores an object there. Windows sends messages such
// as WM_SETFONT ahead of WM_INITDIALOG, so the procedure has to cope with having no object yet.
TEST(DialogProc, MessagesBeforeInitDialogGiveZero) {
    seam::OwnerWindow window({0, 0, 10, 10});
    EXPECT_EQ(Dialog::DialogProc(window.handle(), os::WM_COMMAND, kOkButton, 0), 0);
    EXPECT_EQ(Dialog::DialogProc(window.handle(), 0x0030 /* WM_SETFONT */, 0, 0), 0);
    EXPECT_EQ(os::WindowUserData(window.handle()), 0);
}

// Only WM_INITDIALOG gets the object in lparam. The later calls pass 0 there, so they can reach
// the probe only through the window's user data.
TEST(DialogProc, InitDialogStoresTheObjectThatThenGetsEveryMessage) {
    seam::OwnerWindow window({0, 0, 10, 10});
    ProbeDialog probe;
    EXPECT_EQ(Dialog::DialogProc(window.handle(), os::WM_INITDIALOG, 0, probe.CreationParam()), 5);
    EXPECT_EQ(os::WindowUserData(window.handle()), probe.CreationParam());
    // Changing the answer shows that later results come from the live object and are not a value
    // kept from the first call.
    probe.answer = 7;
    // The high word holds 1, as a notification code would. CommandId must cut it off: 0x00011010
    // becomes 0x1010.
    EXPECT_EQ(Dialog::DialogProc(window.handle(), os::WM_COMMAND, 0x00001010 | (1u << 16), 0), 7);
    EXPECT_EQ(Dialog::DialogProc(window.handle(), os::WM_DESTROY, 0, 0), 7);
    ASSERT_EQ(probe.seen.size(), 3u);
    EXPECT_EQ(probe.seen[0].message, os::WM_INITDIALOG);
    EXPECT_EQ(probe.seen[1].message, os::WM_COMMAND);
    EXPECT_EQ(probe.seen[1].id, 0x1010);  // the low 16 bits only
    EXPECT_EQ(probe.seen[2].message, os::WM_DESTROY);
}

// A frame that closes with `closeResult` on OK and tries to open itself again
// while it shows.
class ProbeWindow : public DialogWindow {
public:
    explicit ProbeWindow(intptr_t close_result)
        : DialogWindow(os::ModuleHandleFromPath("lunsen.aex"), kOptionsFrameTemplate, nullptr),
          closeResult(close_result) {}

    intptr_t HandleMessage(os::WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t) override {
        if (message == os::WM_INITDIALOG) {
            ++opened;
            // `opened` is raised before this nested call, so a second frame opened from here would
            // push the count past 1 and fail the test.
            Show();  // already showing: must do nothing
        }
        if (message == os::WM_COMMAND && os::CommandId(wparam) == kOkButton) Close(window, closeResult);
        return 0;
    }

    int opened = 0;
    intptr_t closeResult;
};

// Result() is -1 until a Close succeeds. Each Show that really opens a frame adds one to both
// counters, so 1 and 1, then 2 and 2, prove that the nested Show opened nothing and that closing
// made the window showable again.
TEST(DialogWindow, ShowRunsOnceAtATimeAndCloseKeepsTheResult) {
    ProbeWindow window(7);
    EXPECT_EQ(window.Result(), -1);
    int scripted = 0;
    {
        seam::ScopedDialogUser user([&](os::WindowHandle frame) {
            ++scripted;
            seam::Click(frame, kOkButton);
        });
        window.Show();
        EXPECT_EQ(window.opened, 1);
        EXPECT_EQ(scripted, 1);
        EXPECT_EQ(window.Result(), 7);
        window.Show();  // closed, so it may show again
        EXPECT_EQ(window.opened, 2);
        EXPECT_EQ(scripted, 2);
    }
}

// A failed creation sends no WM_INITDIALOG, so `opened` stays 0 and the result stays -1. It must
// not leave the window marked as showing, or the second Show would do nothing.
TEST(DialogWindow, DialogThatCannotBeCreatedCanBeShownLater) {
    ProbeWindow window(3);
    {
        seam::ScopedDialogUser failing([](os::WindowHandle frame) { seam::Click(frame, kOkButton); },
                                       kOptionsFrameTemplate);
        window.Show();
    }
    EXPECT_EQ(window.opened, 0);
    EXPECT_EQ(window.Result(), -1);
    seam::ScopedDialogUser user([](os::WindowHandle frame) { seam::Click(frame, kOkButton); });
    window.Show();
    EXPECT_EQ(window.opened, 1);
    EXPECT_EQ(window.Result(), 3);
}

// The failed Close must neither store 4 nor end the frame: the click that follows still closes it
// with 9.
TEST(DialogWindow, CloseOnAWindowThatIsGoneKeepsTheOldResult) {
    ProbeWindow window(9);
    seam::ScopedDialogUser user([&](os::WindowHandle frame) {
        window.Close(nullptr, 4);  // fails: nothing stored
        EXPECT_EQ(window.Result(), -1);
        seam::Click(frame, kOkButton);
    });
    window.Show();
    EXPECT_EQ(window.Result(), 9);
}

// The same frame treated as modeless once it shows: Close destroys it.
class ModelessProbe : public ProbeWindow {
public:
    ModelessProbe() : ProbeWindow(6) {}
    intptr_t HandleMessage(os::WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam) override {
        // Set before the message goes on to the base class, so the flag already holds when the OK
        // click calls Close.
        if (message == os::WM_INITDIALOG) modeless = 1;
        if (message == os::WM_DESTROY) ++destroyed;
        return ProbeWindow::HandleMessage(window, message, wparam, lparam);
    }
    int destroyed = 0;
};

// The count is checked twice: inside the script, to show that Close destroys the window itself,
// and after Show, to show that the ending loop does not destroy it a second time.
TEST(DialogWindow, CloseDestroysAModelessWindow) {
    ModelessProbe window;
    seam::ScopedDialogUser user([&](os::WindowHandle frame) {
        seam::Click(frame, kOkButton);
        EXPECT_EQ(window.destroyed, 1);  // at once, not when the loop ends
    });
    window.Show();
    EXPECT_EQ(window.Result(), 6);
    EXPECT_EQ(window.destroyed, 1);
}

// ---- placement of the Options frame ----------------------------------------------

struct CentreCase {
    const char* name;
    os::Rect owner;
};

class OptionsPlacement : public testing::TestWithParam<CentreCase> {};

// The expected place is worked out from the frame's measured size, so the test does not depend on
// how large the template turns out in pixels. With an owner from -900 to -300 and a frame 301
// wide, (-900 - 300 - 301) / 2 is -750.5, which must give -750; rounding down would give -751.
TEST_P(OptionsPlacement, FrameIsCentredOnTheOwnerTruncatingTowardZero) {
    const os::Rect owner = GetParam().owner;
    seam::OwnerWindow main_window(owner);
    dialogtest::TempDir dir;
    dialogtest::EffectHost effect(dir);
    effect.host.setMainWindow(main_window.handle());
    os::Rect frame{}, page_client{};
    seam::ScopedDialogUser user([&](os::WindowHandle window) {
        // Measured while the dialog is open, because the window is gone once doDialog returns.
        os::WindowRect(window, frame);
        os::ClientRect(seam::ChildDialog(window), page_client);
        seam::Click(window, kOkButton);
    });
    ASSERT_EQ(effect.host.doDialog(), PF_Err_NONE);

    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    // Halves of odd negative sums are rounded toward zero, not down.
    const auto centre = [](int low, int high, int size) {
        return static_cast<int>(std::trunc((double(low) + high - size) / 2.0));
    };
    EXPECT_EQ(frame.left, centre(owner.left, owner.right, width));
    EXPECT_EQ(frame.top, centre(owner.top, owner.bottom, height));
    // The frame's outer size must exceed the page's client area, or the page would not fit inside
    // it.
    EXPECT_GT(width, page_client.right);
    EXPECT_GT(height, page_client.bottom);
}

// The two negative owners differ by one in left and top, so their edge sums are -1200 and -1201
// across, -900 and -901 down. Whatever the parity of the frame's size, one of the two yields a
// half to round in each direction.
INSTANTIATE_TEST_SUITE_P(Dialog, OptionsPlacement,
                         testing::Values(CentreCase{"FullHd", {0, 0, 1920, 1080}},
                                         CentreCase{"OddNegative", {-900, -700, -300, -200}},
                                         CentreCase{"OddNegativeShifted", {-901, -701, -300, -200}},
                                         CentreCase{"Offset", {10, 20, 1011, 821}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OptionsPlacement, WithoutMainWindowTheFrameStaysWhereItWasMade) {
    dialogtest::TempDir dir;
    dialogtest::EffectHost effect(dir);
    effect.host.setMainWindow(nullptr);
    // Starts at -1 so that a script that did not run cannot pass for a frame at 0, 0.
    os::Rect frame{-1, -1, -1, -1};
    seam::ScopedDialogUser user([&](os::WindowHandle window) {
        os::WindowRect(window, frame);
        seam::Click(window, kOkButton);
    });
    ASSERT_EQ(effect.host.doDialog(), PF_Err_NONE);
    EXPECT_EQ(frame.left, 0);
    EXPECT_EQ(frame.top, 0);
}

}  // namespace
}  // namespace lunsen
