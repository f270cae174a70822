// "STATIC": a text on the dialog's background, in the colour its dialog answers to
// WM_CTLCOLOR each time it paints.
#pragma once

#include <optional>
#include <string>

#include "platform/dialogs/control_window.h"

class QWidget;

namespace platform {

class StaticControl : public ControlWindow {
   public:
    StaticControl(HWND dialog, const DialogItemTemplate& item, QWidget* parent);
    void place(const QRect& rect) override;

   protected:
    void showText() override;

   private:
    std::optional<std::string> shown_;  // the bytes shown last
};

}  // namespace platform
