// The check state and label of check boxes and radio buttons.
#include "platform/dialogs/checkable_button.h"

#include <QAbstractButton>

#include "platform/windows/text_display.h"

namespace platform {

// Check state and label pass straight through to the widget, with no second copy of the state
// here. Without a widget the state reads as unchecked and changes are dropped. The cast relies on
// derived classes setting a QAbstractButton.
QAbstractButton* CheckableButton::button() const {
    return static_cast<QAbstractButton*>(const_cast<CheckableButton*>(this)->widget());
}

WPARAM CheckableButton::checkState() const {
    const QAbstractButton* shown = button();
    return shown != nullptr && shown->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

void CheckableButton::setCheckState(WPARAM state) {
    if (QAbstractButton* shown = button()) shown->setChecked(state != 0);
}

void CheckableButton::showText() {
    if (QAbstractButton* shown = button()) shown->setText(DecodeWindowText(text_));
}

}  // namespace platform
