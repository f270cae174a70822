// "BorCheck" and "BUTTON" with BS_AUTOCHECKBOX: a check box that toggles itself when clicked.
#pragma once

#include "platform/control_window.h"

namespace platform {

class CheckBox : public ControlWindow {
   public:
    CheckBox(HWND dialog, const DialogItemTemplate& item, QWidget* parent, bool packLook);
    WPARAM checkState() const override;
    void setCheckState(WPARAM state) override;

   protected:
    void showText() override;
};

}  // namespace platform
