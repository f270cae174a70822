// "BUTTON" as a plain push button: sends WM_COMMAND with its id when clicked.
#pragma once

#include "platform/dialogs/control_window.h"

namespace platform {

class PushButton : public ControlWindow {
   public:
    PushButton(HWND dialog, const DialogItemTemplate& item, QWidget* parent);

   protected:
    void showText() override;
};

}  // namespace platform
