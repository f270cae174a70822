// "EDIT": a one-line field whose text the program writes and reads back as bytes: what it was
// given, as long as the person has not changed it.
#pragma once

#include "platform/dialogs/control_window.h"
#include "platform/windows/text_display.h"

namespace platform {

class EditControl : public ControlWindow {
   public:
    EditControl(HWND dialog, const DialogItemTemplate& item, QWidget* parent);
    void setText(std::string_view bytes) override;
    std::string text() const override;

   private:
    EditedText given_;
};

}  // namespace platform
