// Groups are the dialog's business (they run from one WS_GROUP control to the next), so the
// widget is not auto-exclusive: the dialog unchecks the others.
#include "platform/dialogs/radio_button.h"

#include <QApplication>
#include <QKeyEvent>
#include <QProxyStyle>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "platform/dialogs/dialog_window.h"
#include "platform/dialogs/pack_look.h"
#include "platform/windows/text_display.h"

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
    AutoRadio(HWND dialog, HWND self, const QString& text, QWidget* parent)
        : QRadioButton(text, parent), dialog_(dialog), self_(self) {}

   protected:
    // The arrows move through the group as the dialog manager moves: the next radio button
    // that can take the focus gets it and is clicked, so it is checked and tells the dialog.
    void keyPressEvent(QKeyEvent* event) override {
        bool forward = false;
        switch (event->key()) {
            case Qt::Key_Right:
            case Qt::Key_Down:
                forward = true;
                [[fallthrough]];
            case Qt::Key_Left:
            case Qt::Key_Up:
                if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) break;
                moveInGroup(forward);
                return;
            default:
                break;
        }
        QRadioButton::keyPressEvent(event);
    }

    // A click on a checked radio button leaves it checked.
    void nextCheckState() override { setChecked(true); }

    // A disabled label is etched into the face, as the pack draws every disabled text,
    // rather than faded to the toolkit's pale gray that vanishes on the light gray dialog.
    void paintEvent(QPaintEvent* event) override {
        if (isEnabled()) {
            QRadioButton::paintEvent(event);
            return;
        }
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        const QString label = option.text;
        option.text.clear();
        painter.drawControl(QStyle::CE_RadioButton, option);
        option.text = label;
        const QRect area = style()->subElementRect(QStyle::SE_RadioButtonContents, &option, this);
        DrawPackText(painter, area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label,
                     false);
    }

   private:
    void moveInGroup(bool forward) {
        DialogWindow* owner = FindDialogWindow(dialog_);
        ControlWindow* next = owner != nullptr ? owner->nextInGroup(self_, forward) : nullptr;
        if (next == nullptr || next->handle() == self_) return;
        next->widget()->setFocus(Qt::OtherFocusReason);
        if (auto* radio = qobject_cast<QRadioButton*>(next->widget());
            radio != nullptr && next->isRadioButton()) {
            radio->click();
        }
    }

    HWND dialog_;
    HWND self_;
};

}  // namespace

RadioButton::RadioButton(HWND dialog, const DialogItemTemplate& item, QWidget* parent)
    : CheckableButton(dialog, item) {
    const HWND self = handle();
    auto* button = new AutoRadio(dialog, self, DecodeWindowText(text_), parent);
    button->setAutoExclusive(false);
    button->setStyle(RadioStyle());
    const int commandId = id();
    QObject::connect(button, &QAbstractButton::clicked, [dialog, self, commandId] {
        if (DialogWindow* owner = FindDialogWindow(dialog)) owner->checkInGroup(self);
        SendCommand(dialog, commandId, self);
    });
    setWidget(button);
}

}  // namespace platform
