// Root of the pages shown as child dialogs inside a dialog window.
#pragma once
#include "settings/dialog/dialog.h"

namespace lunsen {

class DialogComponent : public Dialog {
protected:
    ~DialogComponent() = default;
};

}  // namespace lunsen
