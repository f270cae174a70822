// "BUTTON" with BS_AUTORADIOBUTTON: checks itself when clicked and unchecks the other radio
// buttons of its group.
#pragma once

#include "platform/dialogs/checkable_button.h"

namespace platform {

class RadioButton : public CheckableButton {
   public:
    RadioButton(HWND dialog, const DialogItemTemplate& item, QWidget* parent);
    bool isRadioButton() const override { return true; }
};

}  // namespace platform
