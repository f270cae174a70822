// "BorShade": a group box, recessed (style 0x01) or raised (0x06), with its caption centred.
#pragma once

#include "platform/dialogs/control_window.h"

namespace platform {

class ShadeBox : public ControlWindow {
   public:
    ShadeBox(HWND dialog, const DialogItemTemplate& item, QWidget* parent);

   protected:
    void showText() override;
};

}  // namespace platform
