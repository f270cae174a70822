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

    // How often the control has told assistive technology that its text changed, by its name
    // and by its value; counted also where no screen reader listens (as under tests).
    int nameAnnouncements = 0;
    int valueAnnouncements = 0;

   protected:
    void showText() override;
};

}  // namespace platform
