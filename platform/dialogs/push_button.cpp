// Enter on a focused push button clicks it rather than reaching the dialog.
#include "platform/dialogs/detail/push_button.h"

#include <QKeyEvent>
#include <QPushButton>

#include "platform/windows/text_display.h"

namespace platform {
namespace {

// Return and the keypad's Enter act alike; other keys, Space among them, keep QPushButton's own
// handling.
class Button : public QPushButton {
   public:
    using QPushButton::QPushButton;

   protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            // The event arrives accepted and skips the base class, so Qt does not pass it on to
            // the parent widget.
            click();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};

}  // namespace

PushButton::PushButton(HWND dialog, const DialogItemTemplate& item, QWidget* parent)
    : ControlWindow(dialog, item) {
    auto* button = new Button(DecodeWindowText(text_), parent);
    // In a QDialog, an auto-default button could become the one that Enter presses from another
    // control.
    button->setAutoDefault(false);
    CommandOnClick(button, *this);
    setWidget(button);
}

void PushButton::showText() {
    if (auto* button = static_cast<QPushButton*>(widget())) {
        button->setText(DecodeWindowText(text_));
    }
}

}  // namespace platform
