// The dialog calls: ending it, reaching its controls by id, their texts, check states and
// live regions.
#include "platform/dialogs/dialog_calls.h"

#include <QWidget>
#include <string>

#include "platform/dialogs/dialog_window.h"
#include "platform/windows/text_display.h"
#include "platform/windows/window_system.h"

// Resolves a window handle, or a dialog and a control id, to the platform object behind it and
// passes the request on. Calls by id first get the control's handle from GetDlgItem, then go
// through the same calls that take a handle. Text calls try a control first and a dialog second,
// so one function serves both fields and captions. EndDialog only marks the dialog as ended; the
// object stays.
BOOL EndDialog(HWND dialog, int result) {
    platform::DialogWindow* window = platform::FindDialogWindow(dialog);
    if (window == nullptr) return FALSE;
    window->end(result);
    return TRUE;
}

HWND GetDlgItem(HWND dialog, int id) {
    platform::DialogWindow* window = platform::FindDialogWindow(dialog);
    platform::ControlWindow* control = window != nullptr ? window->control(id) : nullptr;
    return control != nullptr ? control->handle() : 0;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    return SendMessage(GetDlgItem(dialog, id), message, wParam, lParam);
}

BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
    if (platform::FindDialogWindow(dialog) == nullptr) return FALSE;
    // Both ends count: for 101 to 103 with 102 checked, the messages are unchecked, checked,
    // unchecked. A checkId outside the range leaves no button told to check.
    for (int id = firstId; id <= lastId; ++id) {
        SendDlgItemMessage(dialog, id, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    return TRUE;
}

void SetWindowText(HWND window, const char* text) {
    // A string_view must not be built from a null pointer, so null counts as an empty text.
    const std::string_view bytes = text != nullptr ? text : "";
    if (platform::ControlWindow* control = platform::FindControlWindow(window)) {
        control->setText(bytes);
    } else if (platform::DialogWindow* dialog = platform::FindDialogWindow(window)) {
        dialog->widget()->setWindowTitle(platform::DecodeWindowText(bytes));
    }
}

int GetWindowText(HWND window, char* buffer, int size) {
    std::string text;
    if (platform::ControlWindow* control = platform::FindControlWindow(window)) {
        text = control->text();
    } else if (platform::DialogWindow* dialog = platform::FindDialogWindow(window)) {
        text = dialog->widget()->windowTitle().toStdString();
    }
    // Reached for an unknown handle too, with an empty text to copy.
    return platform::CopyWindowText(text, buffer, size);
}

void SetDlgItemText(HWND dialog, int id, const char* text) {
    if (const HWND control = GetDlgItem(dialog, id)) SetWindowText(control, text);
}

int GetDlgItemText(HWND dialog, int id, char* buffer, int size) {
    return GetWindowText(GetDlgItem(dialog, id), buffer, size);
}

void SetLiveRegion(HWND control, UINT live) {
    if (platform::ControlWindow* window = platform::FindControlWindow(control))
        window->setLive(live);
}

DLGPROC MakeProcInstance(DLGPROC procedure, HINSTANCE) {
    return procedure;
}

// MakeProcInstance hands back the procedure itself, so there is nothing to release.
void FreeProcInstance(DLGPROC) {}
