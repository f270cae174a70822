// "BUTTON" with BS_AUTORADIOBUTTON: checks itself when clicked and unchecks the other radio
// buttons of its group.
#pragma once

#include "platform/control_window.h"

namespace platform {

class RadioButton : public ControlWindow {
   public:
    RadioButton(HWND dialog, const DialogItemTemplate& item, QWidget* parent);
    WPARAM checkState() const override;
    void setCheckState(WPARAM state) override;
    bool isRadioButton() const override { return true; }

   protected:
    void showText() override;
};

}  // namespace platform
