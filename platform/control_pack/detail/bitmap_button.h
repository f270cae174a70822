// "BorBtn": a push button that shows bitmap id + 1000 when up, id + 3000 when pressed and
// id + 5000 when it has the focus.
#pragma once

#include "platform/dialogs/control_window.h"

namespace platform {

class BitmapButton : public ControlWindow {
   public:
    BitmapButton(HWND dialog, const DialogItemTemplate& item, QWidget* parent);

   protected:
    void showText() override;
};

}  // namespace platform
