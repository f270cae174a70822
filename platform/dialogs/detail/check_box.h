// "BUTTON" with BS_AUTOCHECKBOX: a check box that toggles itself when clicked.
#pragma once

#include "platform/dialogs/checkable_button.h"

namespace platform {

class CheckBox : public CheckableButton {
   public:
    CheckBox(HWND dialog, const DialogItemTemplate& item, QWidget* parent);
};

}  // namespace platform
