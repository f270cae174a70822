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

// Whether nothing but the dialog's background lies behind the widget: no control below it
// draws where it lies, a shaded box's clear inside apart.
bool OnPlainBackground(const QWidget& widget);

}  // namespace platform
