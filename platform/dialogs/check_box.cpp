// The window system's own check box, drawn by the toolkit.
#include "platform/dialogs/detail/check_box.h"

#include <QCheckBox>

#include "platform/windows/text_display.h"

namespace platform {

CheckBox::CheckBox(HWND dialog, const DialogItemTemplate& item, QWidget* parent)
    : CheckableButton(dialog, item) {
    auto* box = new QCheckBox(DecodeWindowText(text_), parent);
    CommandOnClick(box, *this);
    setWidget(box);
}

}  // namespace platform
