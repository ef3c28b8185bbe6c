// The dialog templates of resources/dialogs.rc, described in code for the
// headless window system: same ids, kinds, positions, sizes and texts, in
// dialog units.
#pragma once
#include <array>
#include <span>

#include "os/linux/dialog_headless_window.h"

namespace lunsen::os::headless {

struct ControlTemplate {
    int id;
    WindowKind kind;
    int x, y, cx, cy;
    const char* text;
};

struct DialogTemplate {
    int id;
    bool child;  // WS_CHILD; otherwise a pop-up with caption and border
    int cx, cy;
    const char* caption;
    std::span<const ControlTemplate> controls;
};

// 101, the Options frame: page 103 (94 high) at the top, OK below it in the
// bottom-right corner with a 7-unit margin: 94 + 7 + 14 + 7 = 122.
inline constexpr std::array<ControlTemplate, 1> kOptionsFrameControls{{
    {1040, WindowKind::DefPushButton, 226, 101, 50, 14, "\xe7\xa1\xae\xe5\xae\x9a"},  // "确定"
}};

// 103, the settings page.
inline constexpr std::array<ControlTemplate, 4> kSettingsPageControls{{
    {1015, WindowKind::GroupBox, 7, 6, 269, 80, "-"},
    {1011, WindowKind::AutoCheckBox, 66, 21, 199, 10, "-"},
    {1010, WindowKind::PushButton, 44, 38, 193, 14, "-"},
    {1012, WindowKind::PushButton, 44, 57, 193, 14, "-"},
}};

inline constexpr std::array<DialogTemplate, 2> kDialogTemplates{{
    {101, false, 283, 122, "\xe9\x80\x89\xe9\xa1\xb9", kOptionsFrameControls},  // "选项"
    {103, true, 283, 94, "", kSettingsPageControls},
}};

}  // namespace lunsen::os::headless
