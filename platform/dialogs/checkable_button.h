// What a check box and a radio button share: a check state and a label, both kept by the
// button widget they show.
#pragma once

#include "platform/dialogs/control_window.h"

class QAbstractButton;

namespace platform {

class CheckableButton : public ControlWindow {
   public:
    using ControlWindow::ControlWindow;
    WPARAM checkState() const override;
    void setCheckState(WPARAM state) override;

   protected:
    void showText() override;

   private:
    QAbstractButton* button() const;
};

}  // namespace platform
