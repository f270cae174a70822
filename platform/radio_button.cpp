// Groups are the dialog's business (they run from one WS_GROUP control to the next), so the
// widget is not auto-exclusive: the dialog unchecks the others.
#include "platform/radio_button.h"

#include <QRadioButton>

#include "platform/dialog_window.h"
#include "platform/text_display.h"

namespace platform {
namespace {

class AutoRadio : public QRadioButton {
   public:
    using QRadioButton::QRadioButton;

   protected:
    // A click on a checked radio button leaves it checked.
    void nextCheckState() override { setChecked(true); }
};

}  // namespace

RadioButton::RadioButton(HWND dialog, const DialogItemTemplate& item, QWidget* parent)
    : ControlWindow(dialog, item) {
    auto* button = new AutoRadio(DecodeWindowText(text_), parent);
    button->setAutoExclusive(false);
    const HWND self = handle();
    const int commandId = id();
    QObject::connect(button, &QAbstractButton::clicked, [dialog, self, commandId] {
        if (DialogWindow* owner = FindDialogWindow(dialog)) owner->checkInGroup(self);
        SendCommand(dialog, commandId, self);
    });
    setWidget(button);
}

WPARAM RadioButton::checkState() const {
    auto* button = static_cast<QRadioButton*>(const_cast<RadioButton*>(this)->widget());
    return button != nullptr && button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

void RadioButton::setCheckState(WPARAM state) {
    if (auto* button = static_cast<QRadioButton*>(widget())) button->setChecked(state != 0);
}

void RadioButton::showText() {
    if (auto* button = static_cast<QRadioButton*>(widget())) {
        button->setText(DecodeWindowText(text_));
    }
}

}  // namespace platform
