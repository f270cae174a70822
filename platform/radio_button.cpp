// Groups are the dialog's business (they run from one WS_GROUP control to the next), so the
// widget is not auto-exclusive: the dialog unchecks the others.
#include "platform/radio_button.h"

#include <QApplication>
#include <QProxyStyle>
#include <QRadioButton>

#include "platform/dialog_window.h"
#include "platform/text_display.h"

namespace platform {
namespace {

// Template widths were chosen for a small round indicator close to its text; the toolkit's
// wider spacing would clip labels such as "DayTime".
class NarrowRadioStyle : public QProxyStyle {
   public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        constexpr int labelSpacing = 3;
        if (metric == PM_RadioButtonLabelSpacing) return labelSpacing;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

QStyle* RadioStyle() {
    // Owned by the application, so that it outlives every radio button.
    static QPointer<QStyle> style;
    if (style.isNull()) {
        style = new NarrowRadioStyle;
        style->setParent(qApp);
    }
    return style;
}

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
    button->setStyle(RadioStyle());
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
