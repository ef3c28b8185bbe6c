// Template and control ids of the Options dialog, as in resources/dialogs.rc.
#pragma once

namespace lunsen {

inline constexpr int kOptionsFrameTemplate = 101;  // the frame: caption and OK
inline constexpr int kSettingsPageTemplate = 103;  // the settings page inside it

inline constexpr int kOkButton = 1040;              // on the frame
inline constexpr int kSettingsGroupBox = 1015;      // on the page
inline constexpr int kGroupKeyCheckBox = 1011;      // "put the key controls in a group"
inline constexpr int kStoreCurrentButton = 1010;    // current values become the defaults
inline constexpr int kRestoreFactoryButton = 1012;  // factory values become the defaults

}  // namespace lunsen
