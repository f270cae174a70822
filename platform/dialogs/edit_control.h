// "EDIT": a one-line field whose text the program reads and writes as UTF-8 bytes.
#pragma once

#include "platform/dialogs/control_window.h"

namespace platform {

class EditControl : public ControlWindow {
   public:
    EditControl(HWND dialog, const DialogItemTemplate& item, QWidget* parent);
    void setText(std::string_view bytes) override;
    std::string text() const override;
};

}  // namespace platform
