// The Options dialog of the real lunsen.aex under wine: DO_DIALOG runs on a
// thread of its own as on a host's user-interface thread, this thread finds
// the dialog made from the DLL's templates and works it with window messages,
// and the INI file written by the real private-profile functions is checked.
// Run with an X display (ctest wraps these tests in xvfb-run).
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "hostsim/hostsim.h"
#include "settings/strings.h"
#include "win_test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr int kOk = 1040, kGroupBox = 1015, kGroupCheck = 1011, kStoreCurrent = 1010, kRestoreFactory = 1012;
constexpr int kAbsent = -12345;

// The first dialog-class window of a thread.
HWND FindThreadDialog(DWORD thread) {
    HWND found = nullptr;
    EnumThreadWindows(
        thread,
        [](HWND window, LPARAM out) -> BOOL {
            char name[16] = {};
            GetClassNameA(window, name, sizeof name);
            if (std::string(name) != "#32770") return TRUE;
            *reinterpret_cast<HWND*>(out) = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

std::string ItemTextA(HWND dialog, int id) {
    char text[256] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

std::wstring TextW(HWND window) {
    wchar_t text[64] = {};
    GetWindowTextW(window, text, 64);
    return text;
}

void Click(HWND dialog, int id) { SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

void PressEscape(HWND frame) { SendMessageA(frame, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); }

// A copy of the built plug-in in a folder of its own, loaded from there, so
// the INI it writes beside itself lands in that folder.
class WinDialog : public testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> serial{0};
        dir_ = fs::temp_directory_path() /
               ("lunsen-dialog-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(serial++));
        fs::create_directories(dir_);
        plugin_ = (dir_ / "lunsen.aex").string();
        ini_ = (dir_ / "lunsen.ini").string();
        fs::copy_file(lunsen::wintest::PluginPath(), plugin_);
        library_ = std::make_unique<hostsim::PluginLibrary>(plugin_);
    }

    void TearDown() override {
        library_.reset();
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    // A host at `major`.`minor` with the effect set up, its main window the
    // desktop (so the frame centres on the screen).
    std::unique_ptr<hostsim::Host> NewHost(int major = 13, int minor = 2) {
        auto host = std::make_unique<hostsim::Host>(library_->entry());
        host->setVersion(major, minor);
        host->setPluginPath(plugin_);
        host->setMainWindow(GetDesktopWindow());
        EXPECT_EQ(host->globalSetup(), PF_Err_NONE);
        EXPECT_EQ(host->paramsSetup(), PF_Err_NONE);
        return host;
    }

    // Sends DO_DIALOG on a thread of its own and hands the dialog's frame and
    // page to `user` once it shows; the user closes it. Returns the command's
    // result.
    PF_Err RunDialog(hostsim::Host& host, const std::function<void(HWND frame, HWND page)>& user) {
        std::atomic<DWORD> thread_id{0};
        std::atomic<bool> done{false};
        PF_Err result = -1;
        std::thread dialog([&] {
            thread_id = GetCurrentThreadId();
            result = host.doDialog();
            done = true;
        });
        HWND frame = nullptr, page = nullptr;
        for (int waited = 0; waited < 20000 && !done && !page; waited += 50) {
            Sleep(50);
            if (!thread_id) continue;
            frame = FindThreadDialog(thread_id);
            if (frame && IsWindowVisible(frame)) page = FindWindowExA(frame, nullptr, "#32770", nullptr);
        }
        if (page) {
            user(frame, page);
        } else {
            ADD_FAILURE() << "the Options dialog did not show";
        }
        // Whatever the user did, the dialog must end for the thread to return.
        if (!done && frame && IsWindow(frame)) PressEscape(frame);
        dialog.join();
        return result;
    }

    int Stored(const char* section, const char* key) const {
        return GetPrivateProfileIntA(section, key, kAbsent, ini_.c_str());
    }
    bool IniExists() const { return fs::exists(ini_); }

    fs::path dir_;
    std::string plugin_, ini_;
    std::unique_ptr<hostsim::PluginLibrary> library_;
};

TEST_F(WinDialog, ShowsTheTemplatesWithThePageTextsAndCentresOnTheOwner) {
    auto host = NewHost();
    RECT frame_rect{}, page_rect{}, ok_rect{}, screen{};
    POINT client_origin{0, 0};
    RECT frame_client{}, margin{0, 0, 7, 7};
    std::string texts[4];
    std::wstring caption, ok_text;
    UINT checked = 99;
    const PF_Err result = RunDialog(*host, [&](HWND frame, HWND page) {
        GetWindowRect(frame, &frame_rect);
        GetWindowRect(page, &page_rect);
        GetWindowRect(GetDlgItem(frame, kOk), &ok_rect);
        GetWindowRect(GetDesktopWindow(), &screen);
        ClientToScreen(frame, &client_origin);
        GetClientRect(frame, &frame_client);
        MapDialogRect(frame, &margin);
        caption = TextW(frame);
        ok_text = TextW(GetDlgItem(frame, kOk));
        const int ids[4] = {kGroupBox, kGroupCheck, kStoreCurrent, kRestoreFactory};
        for (int i = 0; i < 4; ++i) texts[i] = ItemTextA(page, ids[i]);
        checked = IsDlgButtonChecked(page, kGroupCheck);
        Click(frame, kOk);
    });
    EXPECT_EQ(result, PF_Err_NONE);
    EXPECT_FALSE(IniExists());  // nothing changed, nothing written

    EXPECT_EQ(caption, L"\x9009\x9879");
    EXPECT_EQ(ok_text, L"\x786e\x5b9a");
    // The 8-bit texts come back as they went in (ANSI code page of this run
    // printed for the record).
    std::printf("ANSI code page %u\n", GetACP());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(texts[i], lunsen::GetString(12 + i)) << 12 + i;
    EXPECT_EQ(checked, static_cast<UINT>(BST_CHECKED));

    // Centred on the owner, truncating: x = (l + r + fl - fr) / 2.
    const LONG width = frame_rect.right - frame_rect.left;
    const LONG height = frame_rect.bottom - frame_rect.top;
    EXPECT_EQ(frame_rect.left, (screen.left + screen.right - width) / 2);
    EXPECT_EQ(frame_rect.top, (screen.top + screen.bottom - height) / 2);
    // The page at the frame's client origin, OK below it in the bottom-right
    // corner with a 7-unit margin.
    EXPECT_EQ(page_rect.left, client_origin.x);
    EXPECT_EQ(page_rect.top, client_origin.y);
    EXPECT_GE(ok_rect.top, page_rect.bottom);
    EXPECT_EQ(ok_rect.right, client_origin.x + frame_client.right - margin.right);
    EXPECT_EQ(ok_rect.bottom, client_origin.y + frame_client.bottom - margin.bottom);
}

TEST_F(WinDialog, StoreCurrentThenOkWritesTheValuesForTheNextSetup) {
    {
        auto host = NewHost();
        host->setSlider(2, 40);  // Softness
        EXPECT_EQ(RunDialog(*host,
                            [](HWND frame, HWND page) {
                                Click(page, kStoreCurrent);
                                Click(frame, kOk);
                            }),
                  PF_Err_NONE);
    }
    EXPECT_EQ(Stored("defaults", "Softness"), 40);
    EXPECT_EQ(Stored("defaults", "ColorThreshold"), 10);
    EXPECT_EQ(Stored("defaults", "KeycolorB"), 255);
    EXPECT_EQ(Stored("ui", "ColorkeyGroup"), 1);
    auto next = NewHost();
    const int softness = next->paramIndexById(2);
    ASSERT_GE(softness, 0);
    EXPECT_EQ(next->params()[softness].u.sd.dephault, 40);
}

TEST_F(WinDialog, UncheckingTheGroupAndEscapeStoresGroupZero) {
    {
        auto host = NewHost();
        EXPECT_EQ(host->outData().num_params, 10);
        UINT after_click = 99;
        RunDialog(*host, [&](HWND frame, HWND page) {
            Click(page, kGroupCheck);
            after_click = IsDlgButtonChecked(page, kGroupCheck);
            PressEscape(frame);
        });
        EXPECT_EQ(after_click, static_cast<UINT>(BST_UNCHECKED));
    }
    EXPECT_EQ(Stored("ui", "ColorkeyGroup"), 0);
    EXPECT_EQ(Stored("defaults", "Softness"), 70);
    auto next = NewHost();
    EXPECT_EQ(next->outData().num_params, 8);
}

TEST_F(WinDialog, LegacyAfterEffectsDisablesTheDefaultButtons) {
    auto host = NewHost(12, 11);
    host->setSlider(2, 40);
    BOOL store_enabled = TRUE, restore_enabled = TRUE, check_enabled = FALSE;
    RunDialog(*host, [&](HWND frame, HWND page) {
        store_enabled = IsWindowEnabled(GetDlgItem(page, kStoreCurrent));
        restore_enabled = IsWindowEnabled(GetDlgItem(page, kRestoreFactory));
        check_enabled = IsWindowEnabled(GetDlgItem(page, kGroupCheck));
        Click(page, kGroupCheck);
        Click(frame, kOk);
    });
    EXPECT_FALSE(store_enabled);
    EXPECT_FALSE(restore_enabled);
    EXPECT_TRUE(check_enabled);
    EXPECT_EQ(Stored("ui", "ColorkeyGroup"), 0);
    char section[64] = {};
    EXPECT_EQ(GetPrivateProfileSectionA("defaults", section, sizeof section, ini_.c_str()), 0u);
}

// Run in a Japanese setting (ctest gives these tests code page 932): the
// page shows the Shift-JIS texts, and the frame's own UTF-16 texts survive
// although "\x786e" (确) has no Shift-JIS form.
TEST_F(WinDialog, JapaneseSystemShowsShiftJisPageAndIntactFrameTexts) {
    if (GetACP() != 932) GTEST_SKIP() << "needs ANSI code page 932 (LC_ALL=ja_JP.UTF-8)";
    auto host = NewHost();
    std::wstring caption, ok_text;
    std::string group_box;
    RunDialog(*host, [&](HWND frame, HWND page) {
        caption = TextW(frame);
        ok_text = TextW(GetDlgItem(frame, kOk));
        group_box = ItemTextA(page, kGroupBox);
        Click(frame, kOk);
    });
    EXPECT_EQ(caption, L"\x9009\x9879");
    EXPECT_EQ(ok_text, L"\x786e\x5b9a");
    // "設定 （次回起動から有効になります）" in Shift-JIS.
    EXPECT_EQ(group_box,
              "\x90\xDD\x92\xE8\x20\x81\x69\x8E\x9F\x89\xF1\x8B\x4E\x93\xAE\x82\xA9\x82\xE7\x97"
              "\x4C\x8C\xF8\x82\xC9\x82\xC8\x82\xE8\x82\xDC\x82\xB7\x81\x6A");
}

// Not a test: holds the dialog on screen for tools/dialog_screenshots.sh,
// printing its screen rectangle when it shows.
TEST_F(WinDialog, DISABLED_HoldForScreenshot) {
    auto host = NewHost();
    RunDialog(*host, [](HWND frame, HWND) {
        RECT r{};
        GetWindowRect(frame, &r);
        std::printf("dialog-rect %ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom);
        std::fflush(stdout);
        Sleep(8000);
        PressEscape(frame);
    });
}

}  // namespace
