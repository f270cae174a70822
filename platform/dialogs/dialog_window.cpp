// The dialog's window forwards what a person does (keys, the close button, painting) to the
// dialog procedure as messages; what the procedure leaves unanswered gets the default
// handling here.
#include "platform/dialogs/dialog_window.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPainter>
#include <QWidget>

#include "platform/dialogs/accessible_control.h"
#include "platform/dialogs/control_classes.h"
#include "platform/dialogs/control_look.h"
#include "platform/dialogs/detail/control_factory.h"
#include "platform/dialogs/detail/radio_button.h"
#include "platform/dialogs/dialog_units.h"
#include "platform/windows/device_context.h"
#include "platform/windows/text_display.h"
#include "platform/windows/window_system.h"

namespace platform {

// Runs a dialog as a pair: a toolkit widget that turns painting, closing and keys into messages,
// and a DialogWindow that offers each message to the procedure and supplies defaults for what it
// leaves unanswered. The constructor builds the controls and then pairs labels, radio groups and
// keys with them. After that, start() sends WM_INITDIALOG and shows the window, and runModal()
// waits until end() has stored a result. The widget holds only the dialog's handle and looks the
// object up again when it needs it, since it can outlive it.
class DialogWidget : public QWidget, public AccessibleControl {
   public:
    explicit DialogWidget(HWND dialog) : dialog_(dialog) {}
    QPainter* activePainter() const { return painter_; }
    // Named by its title, as every window is.
    QAccessibleInterface* makeAccessibleInterface() override {
        return new ControlInterface(this, QAccessible::Dialog);
    }

   protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Lets activePainter() answer while the messages below are handled; it is reset to null
        // before this local painter goes.
        painter_ = &painter;
        const HDC dc = OpenDeviceContext(&painter, rect());
        SendMessage(dialog_, WM_ERASEBKGND, dc, 0);
        CloseDeviceContext(dc);
        SendMessage(dialog_, WM_PAINT, 0, 0);
        painter_ = nullptr;
    }

    // The close button asks; only the procedure decides whether the dialog ends.
    void closeEvent(QCloseEvent* event) override {
        // After the DialogWindow is gone its widget lives on until deleteLater takes effect. With
        // no procedure left to ask, the event stays accepted and the widget closes.
        if (FindWindowObject(dialog_) == nullptr) return;
        event->ignore();
        SendMessage(dialog_, WM_CLOSE, 0, 0);
    }

    void keyPressEvent(QKeyEvent* event) override {
        switch (event->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                SendMessage(dialog_, WM_COMMAND, IDOK, 0);
                return;
            case Qt::Key_Escape:
                SendMessage(dialog_, WM_COMMAND, IDCANCEL, 0);
                return;
            case Qt::Key_F4:
                if (event->modifiers() & Qt::AltModifier) {
                    SendMessage(dialog_, WM_CLOSE, 0, 0);
                    return;
                }
                break;
            default:
                break;
        }
        QWidget::keyPressEvent(event);
    }

    // Tab follows the template's tab stops, not the toolkit's chain of widgets.
    bool focusNextPrevChild(bool next) override {
        DialogWindow* dialog = FindDialogWindow(dialog_);
        QWidget* focused = focusWidget();
        HWND from = 0;
        if (dialog != nullptr && focused != nullptr) {
            // The focus may sit on a widget inside a control's own, so the walk climbs the parents
            // until one belongs to a control. If none does, from stays 0 and nextTabStop starts at
            // the first control going forward, or the last going back.
            for (QWidget* w = focused; w != nullptr && w != this; w = w->parentWidget()) {
                if (ControlWindow* control = dialog->controlShownBy(w)) {
                    from = control->handle();
                    break;
                }
            }
        }
        ControlWindow* target = dialog != nullptr ? dialog->nextTabStop(from, next) : nullptr;
        if (target == nullptr) return QWidget::focusNextPrevChild(next);
        target->widget()->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }

   private:
    HWND dialog_;
    QPainter* painter_ = nullptr;
};

namespace {

Qt::WindowFlags DialogFlags(DWORD style) {
    // CustomizeWindowHint switches off the toolkit's default title bar buttons, so only those the
    // template's style asks for appear.
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (style & WS_MINIMIZEBOX) flags |= Qt::WindowMinimizeButtonHint;
    return flags;
}

}  // namespace

DialogWindow::DialogWindow(const DialogTemplate& dialogTemplate, DLGPROC procedure)
    : procedure_(procedure), widget_(new DialogWidget(handle())) {
    // The dialog's look is its own, whatever the desktop's palette: its controls inherit
    // every colour from it.
    background_ = DialogClassFace(dialogTemplate.className);
    widget_->setPalette(DialogPalette(background_));

    const QFont font = TemplateFont(dialogTemplate.fontName, dialogTemplate.pointSize);
    widget_->setFont(font);
    // The template's size is that of the inside, without the frame. With base units of 6 by 14,
    // 200 by 100 dialog units become 300 by 175 pixels.
    const QRect frame = DialogUnitsToPixels(FontBaseUnits(font), dialogTemplate.x, dialogTemplate.y,
                                            dialogTemplate.cx, dialogTemplate.cy);
    widget_->setWindowFlags(DialogFlags(dialogTemplate.style));
    widget_->setWindowTitle(
        DecodeWindowText(dialogTemplate.caption != nullptr ? dialogTemplate.caption : ""));
    widget_->setFixedSize(frame.size());
    widget_->move(frame.topLeft());
    // The three steps after this one read the finished list of controls, so this has to come
    // first.
    createControls(dialogTemplate);
    labelControls();
    wireRadioGroups();
    wireKeys(dialogTemplate);
}

DialogWindow::~DialogWindow() {
    if (loop_ != nullptr) loop_->exit();
    // The map holds plain pointers to controls that controls_ owns, so it is emptied before they
    // are destroyed.
    controlsById_.clear();
    controls_.clear();
    // The widget may be in the middle of one of its own events; it goes once they are over.
    widget_->hide();
    widget_->deleteLater();
}

void DialogWindow::createControls(const DialogTemplate& dialogTemplate) {
    // Measured from the widget's font, which the constructor must have set by now.
    const BaseUnits units = FontBaseUnits(widget_->font());
    QWidget* previousStop = nullptr;
    for (std::size_t i = 0; i < dialogTemplate.itemCount; ++i) {
        const DialogItemTemplate& item = dialogTemplate.items[i];
        auto control = CreateControl(handle(), item, widget_);
        QWidget* shown = control->widget();
        control->place(DialogUnitsToPixels(units, item.x, item.y, item.cx, item.cy));
        shown->setEnabled(!control->hasStyle(WS_DISABLED));
        if (control->hasStyle(WS_TABSTOP)) {
            shown->setFocusPolicy(Qt::StrongFocus);
            if (previousStop != nullptr) QWidget::setTabOrder(previousStop, shown);
            previousStop = shown;
        } else if (shown->focusPolicy() != Qt::NoFocus) {
            // Without WS_TABSTOP, Tab passes the control by, but a click or the arrow keys within
            // its group can still focus it.
            shown->setFocusPolicy(Qt::ClickFocus);
        }
        shown->setVisible(control->hasStyle(WS_VISIBLE));
        // Kept in dialog units and at the same index as the control in controls_; labelControls
        // relies on both.
        itemRects_.emplace_back(item.x, item.y, item.cx, item.cy);
        controlsById_.emplace(control->id(), control.get());
        controls_.push_back(std::move(control));
    }
}

void DialogWindow::wireRadioGroups() {
    const HWND dialog = handle();
    for (const auto& control : controls_) {
        auto* radio = dynamic_cast<RadioButton*>(control.get());
        if (radio == nullptr) continue;
        const HWND self = radio->handle();
        // The callbacks capture handles, not pointers, and do nothing if the dialog can no longer
        // be found.
        radio->joinGroup(
            [dialog, self] {
                if (DialogWindow* owner = FindDialogWindow(dialog)) owner->checkInGroup(self);
            },
            [dialog, self](bool forward) {
                if (DialogWindow* owner = FindDialogWindow(dialog))
                    owner->moveInGroup(self, forward);
            });
    }
}

void DialogWindow::start() {
    HWND firstStop = 0;
    for (const auto& control : controls_) {
        // The style is tested rather than isVisible(), which is false for every control until the
        // dialog itself is shown.
        if (control->hasStyle(WS_TABSTOP) && control->widget()->isEnabled() &&
            control->hasStyle(WS_VISIBLE)) {
            firstStop = control->handle();
            break;
        }
    }
    // Sent before show(), so the procedure can fill the controls before anyone sees them.
    const LRESULT focusDefault = SendMessage(handle(), WM_INITDIALOG, firstStop, 0);
    // The procedure may end the dialog while initialising; it is then never shown.
    if (ended_) return;
    widget_->show();
    // FALSE means the default focus is not wanted, for instance because the procedure has set its
    // own.
    if (focusDefault != FALSE) {
        if (ControlWindow* first = FindControlWindow(firstStop)) first->widget()->setFocus();
    }
}

int DialogWindow::runModal() {
    // If the dialog ended in start(), there was no loop for end() to stop, and entering one now
    // would wait for an exit that has already passed.
    if (!ended_) {
        QEventLoop loop;
        loop_ = &loop;
        loop.exec();
        loop_ = nullptr;
    }
    return result_;
}

// Safe to reach from inside a message handler, since nothing is destroyed here: the result is
// stored for runModal() or ended() to read. A second call replaces the result.
void DialogWindow::end(int result) {
    ended_ = true;
    result_ = result;
    widget_->hide();
    if (loop_ != nullptr) loop_->exit();
}

bool DialogWindow::ended(int* result) const {
    // While the dialog is open, *result is left untouched.
    if (ended_ && result != nullptr) *result = result_;
    return ended_;
}

LRESULT DialogWindow::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const BOOL answered =
        procedure_ != nullptr ? procedure_(handle(), message, wParam, lParam) : FALSE;
    // Any nonzero answer is final and skips the default; zero means unhandled.
    if (answered != FALSE) return answered;
    switch (message) {
        case WM_ERASEBKGND:
        case WM_ICONERASEBKGND:
            // For these messages wParam carries the device context, and the whole of its area is
            // filled with the dialog class's face.
            if (DeviceContext* context = FindDeviceContext(wParam)) {
                if (context->painter != nullptr)
                    context->painter->fillRect(context->area, background_);
            }
            return TRUE;
        default:
            // WM_CTLCOLOR included: the device context keeps the colours it came with.
            return FALSE;
    }
}

QWidget* DialogWindow::widget() {
    return widget_;
}

ControlWindow* DialogWindow::control(int id) const {
    const auto found = controlsById_.find(id);
    return found == controlsById_.end() ? nullptr : found->second;
}

ControlWindow* DialogWindow::controlShownBy(const QWidget* shown) const {
    for (const auto& control : controls_) {
        // Matches only a control's outermost widget, which is why focusNextPrevChild climbs the
        // parents.
        if (control->widget() == shown) return control.get();
    }
    return nullptr;
}

QPainter* DialogWindow::activePainter() const {
    return widget_->activePainter();
}

namespace {

// Only the address matters, as the mark by which FindDialogWindow tells dialogs from other
// windows; the value is never read.
constexpr char DIALOG_KIND = 0;

}  // namespace

const void* DialogWindow::kind() const {
    return &DIALOG_KIND;
}

DialogWindow* FindDialogWindow(HWND window) {
    return FindWindowOfKind<DialogWindow>(window, &DIALOG_KIND);
}

}  // namespace platform
