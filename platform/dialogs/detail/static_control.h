// "STATIC": a text on the dialog's background, in the colour its dialog answers to
// WM_CTLCOLOR each time it paints.
#pragma once

#include "platform/dialogs/control_window.h"

class QWidget;

namespace platform {

class StaticControl : public ControlWindow {
   public:
    StaticControl(HWND dialog, const DialogItemTemplate& item, QWidget* parent);
    void place(const QRect& rect) override;
    void setLive(UINT live) override;

   protected:
    void showText() override;
};

}  // namespace platform
