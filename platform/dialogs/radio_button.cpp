// Groups are the dialog's business (they run from one WS_GROUP control to the next), so the
// widget is not auto-exclusive: the dialog unchecks the others and moves through the group.
#include "platform/dialogs/detail/radio_button.h"

#include <QApplication>
#include <QKeyEvent>
#include <QProxyStyle>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <utility>

#include "platform/dialogs/accessible_control.h"
#include "platform/dialogs/control_look.h"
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

// Told as a radio button, checked or not: the toolkit would call a radio button that is not
// auto-exclusive a check box.
class RadioInterface : public ControlInterface {
   public:
    explicit RadioInterface(QRadioButton* button)
        : ControlInterface(button, QAccessible::RadioButton) {}

    QString text(QAccessible::Text kind) const override {
        const QString told = ControlInterface::text(kind);
        return kind == QAccessible::Name && told.isEmpty() ? button()->text() : told;
    }

    QAccessible::State state() const override {
        QAccessible::State state = ControlInterface::state();
        state.checkable = true;
        state.checked = button()->isChecked();
        return state;
    }

    QStringList actionNames() const override {
        QStringList names;
        if (widget()->isEnabled()) names << toggleAction();
        return names << ControlInterface::actionNames();
    }

    void doAction(const QString& action) override {
        if (action == toggleAction() || action == pressAction()) {
            if (widget()->isEnabled()) button()->click();
            return;
        }
        ControlInterface::doAction(action);
    }

   private:
    QRadioButton* button() const { return static_cast<QRadioButton*>(widget()); }
};

class AutoRadio : public QRadioButton, public AccessibleControl {
   public:
    // The text only once the button is whole: the toolkit announces it, and keeps the
    // interface it first makes for the button.
    AutoRadio(const QString& text, QWidget* parent) : QRadioButton(parent) { setText(text); }

    QAccessibleInterface* makeAccessibleInterface() override { return new RadioInterface(this); }

    // Set by the dialog, which keeps the groups.
    std::function<void()> checkAlone;
    std::function<void(bool forward)> moveInGroup;

   protected:
    // The arrows move through the group, as the dialog decides.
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
                if (moveInGroup) moveInGroup(forward);
                return;
            default:
                break;
        }
        QRadioButton::keyPressEvent(event);
    }

    // A click on a checked radio button leaves it checked.
    void nextCheckState() override { setChecked(true); }

    // Painted here rather than by the toolkit's style for two looks of the pack: a disabled
    // label is etched into the face, as the pack draws every disabled text, rather than faded
    // to a pale gray that vanishes on the light gray dialog; and the focus shows as the pack's
    // dotted rectangle around the label, in place of the style's own mark.
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        option.state &= ~(QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange);
        const QString label = option.text;
        if (!isEnabled()) option.text.clear();
        painter.drawControl(QStyle::CE_RadioButton, option);
        option.text = label;
        const QRect area = style()->subElementRect(QStyle::SE_RadioButtonContents, &option, this);
        // Where the style puts the label.
        constexpr int flags =
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
        if (!isEnabled()) DrawControlText(painter, area, flags, label, false);
        if (hasFocus()) DrawFocusMark(painter, area, flags, label, rect());
    }
};

}  // namespace

RadioButton::RadioButton(HWND dialog, const DialogItemTemplate& item, QWidget* parent)
    : CheckableButton(dialog, item) {
    auto* button = new AutoRadio(DecodeWindowText(text_), parent);
    button->setAutoExclusive(false);
    button->setStyle(RadioStyle());
    const HWND self = handle();
    const int commandId = id();
    QObject::connect(button, &QAbstractButton::clicked, button, [button, dialog, self, commandId] {
        if (button->checkAlone) button->checkAlone();
        SendCommand(dialog, commandId, self);
    });
    setWidget(button);
}

void RadioButton::joinGroup(std::function<void()> checkAlone,
                            std::function<void(bool forward)> moveInGroup) {
    if (auto* button = dynamic_cast<AutoRadio*>(widget())) {
        button->checkAlone = std::move(checkAlone);
        button->moveInGroup = std::move(moveInGroup);
    }
}

}  // namespace platform
