// "BorCheck": the pack's check box, a recessed white square with a dark check mark, toggled by
// a click.
#pragma once

#include "platform/dialogs/checkable_button.h"

namespace platform {

class PackCheckBox : public CheckableButton {
   public:
    PackCheckBox(HWND dialog, const DialogItemTemplate& item, QWidget* parent);
};

}  // namespace platform
