// "BUTTON" with BS_AUTORADIOBUTTON: checks itself when clicked and unchecks the other radio
// buttons of its group.
#pragma once

#include <functional>

#include "platform/dialogs/checkable_button.h"

namespace platform {

class RadioButton : public CheckableButton {
   public:
    RadioButton(HWND dialog, const DialogItemTemplate& item, QWidget* parent);
    bool isRadioButton() const override { return true; }
    // The dialog's part: checkAlone checks this button and unchecks the others of its group
    // before the click is told; moveInGroup is what the arrow keys do.
    void joinGroup(std::function<void()> checkAlone, std::function<void(bool forward)> moveInGroup);
};

}  // namespace platform
