// What every control answers: its check state and its text.
#include "platform/dialogs/control_window.h"

#include <QAbstractButton>

#include "platform/windows/window_system.h"

namespace platform {
namespace {

// Gives each control its default answers and turns a window handle back into a control. Check
// messages go to virtual methods that derived controls override, while a click travels the other
// way, as WM_COMMAND to the dialog. The constant's address, not its value, marks a window as a
// control.
constexpr char CONTROL_KIND = 0;

}  // namespace

ControlWindow::ControlWindow(HWND dialog, const DialogItemTemplate& item)
    : text_(item.text != nullptr ? item.text : ""),
      dialog_(dialog),
      id_(item.id),
      style_(item.style) {}

LRESULT ControlWindow::handleMessage(UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case BM_GETCHECK:
            return checkState();
        case BM_SETCHECK:
            setCheckState(wParam);
            return 0;
        default:
            return 0;
    }
}

void ControlWindow::setText(std::string_view bytes) {
    // Stored first, so that an override of showText() finds the new text in text_.
    text_.assign(bytes);
    showText();
}

const void* ControlWindow::kind() const {
    return &CONTROL_KIND;
}

ControlWindow* FindControlWindow(HWND window) {
    return FindWindowOfKind<ControlWindow>(window, &CONTROL_KIND);
}

void SendCommand(HWND dialog, int id, HWND control) {
    // lParam holds the control's handle in its low word and notification code 0, BN_CLICKED, in
    // its high word.
    SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id), MAKELONG(control, 0));
}

void CommandOnClick(QAbstractButton* button, const ControlWindow& control) {
    const HWND dialog = control.dialog();
    const HWND self = control.handle();
    const int commandId = control.id();
    QObject::connect(button, &QAbstractButton::clicked,
                     [dialog, self, commandId] { SendCommand(dialog, commandId, self); });
}

}  // namespace platform
