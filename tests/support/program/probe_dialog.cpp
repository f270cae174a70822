// The probes' stand-in main dialog: a plain dialog with the controls the probes read and
// write, answering colour requests for the result line as the main dialog does.
#include "support/program/probe_dialog.h"

#include <algorithm>
#include <iterator>

#include "platform/dialogs/dialog_calls.h"
#include "platform/dialogs/dialog_template.h"
#include "platform/dialogs/testing/hooks.h"
#include "platform/windows/testing/hooks.h"
#include "platform/windows/window_system.h"
#include "probes/dialog_state.h"
#include "probes/probe_connection.h"
#include "probes/services.h"
#include "resources/control_ids.h"

namespace testsupport {

namespace {

// Builds a small dialog from a template, publishes its handle in mainDialog for the probes, and
// records what they post back to it. Messages enter through the static Procedure, which finds the
// live object through current_ and appends to events and clockAnswers. The wait methods run the
// event loop until those records, or the drawn colour, show what the test expects.
constexpr DWORD FIELD = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD LABEL = WS_CHILD | WS_VISIBLE | SS_LEFT;

const DialogItemTemplate probeDialogItems[] = {
    {IDC_HOST, "EDIT", "", 8, 8, 120, 12, FIELD},
    {IDC_USER, "EDIT", "", 8, 24, 120, 12, FIELD},
    {IDC_ZONE, "EDIT", "", 8, 40, 120, 12, FIELD},
    {IDC_SENT, "STATIC", "0", 140, 8, 40, 10, LABEL},
    {IDC_RECEIVED, "STATIC", "0", 140, 24, 40, 10, LABEL},
    {IDC_RESULT, "STATIC", "", 8, 58, 232, 40, LABEL},
};

const DialogTemplate probeDialogTemplate = {
    nullptr,
    "Probes",
    "Arial",
    8,
    0,
    0,
    248,
    104,
    WS_POPUP | WS_CAPTION | DS_SETFONT,
    probeDialogItems,
    std::size(probeDialogItems),
};

}  // namespace

ProbeDialog* ProbeDialog::current_ = nullptr;

ProbeDialog::ProbeDialog() {
    // Set before the dialog is made, so that Procedure can already record a message that arrives
    // during creation.
    current_ = this;
    dialog_ = platform::testing::CreateDialogFromTemplate(probeDialogTemplate, &Procedure);
    mainDialog = dialog_;
}

ProbeDialog::~ProbeDialog() {
    platform::testing::DestroyDialog(dialog_);
    mainDialog = 0;
    current_ = nullptr;
}

std::string ProbeDialog::text(int id) const {
    // Text beyond 1023 characters is cut off; the zeroed buffer gives an empty string if nothing
    // is written.
    char buffer[1024] = {};
    GetDlgItemText(dialog_, id, buffer, sizeof buffer);
    return buffer;
}

void ProbeDialog::setText(int id, const std::string& text) {
    SetDlgItemText(dialog_, id, text.c_str());
}

bool ProbeDialog::waitForEvent(WORD event, int maxMilliseconds) {
    return platform::testing::ProcessMessagesUntil(
        [&] { return std::find(events.begin(), events.end(), event) != events.end(); },
        maxMilliseconds);
}

bool ProbeDialog::waitForClockAnswer(int maxMilliseconds) {
    return platform::testing::ProcessMessagesUntil([&] { return !clockAnswers.empty(); },
                                                   maxMilliseconds);
}

COLORREF ProbeDialog::resultColour(COLORREF wanted, int maxMilliseconds) {
    const HWND resultLine = GetDlgItem(dialog_, IDC_RESULT);
    platform::testing::ProcessMessagesUntil(
        [&] { return platform::testing::LastTextColour(resultLine) == wanted; }, maxMilliseconds);
    // Read again after the wait, so a timeout gives the colour actually drawn, which a failed
    // comparison can then show.
    return platform::testing::LastTextColour(resultLine);
}

BOOL ProbeDialog::Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            mainDialog = dialog;
            return TRUE;
        case WM_CTLCOLOR:
            // The low word of lParam holds the control's window and wParam its device context.
            // Only the result line is coloured, from resultIsError as it stands at that drawing,
            // so a changed flag shows only after a redraw.
            if (LOWORD(lParam) == GetDlgItem(dialog, IDC_RESULT)) {
                SetTextColor(static_cast<HDC>(wParam),
                             resultIsError ? ERROR_COLOUR : RESULT_COLOUR);
            }
            return FALSE;
        case WM_SOCKET_NOTIFY:
            if (current_ != nullptr) {
                // The low word is the socket event; an error code in the high word is not
                // recorded.
                const WORD event = LOWORD(lParam);
                current_->events.push_back(event);
                // An empty std::function would throw when called, hence the test.
                if (current_->onSocketNotify) current_->onSocketNotify(event);
            }
            return FALSE;
        case WM_CLOCK_NOTIFY:
            // Recorded before ReadClockAnswer runs, which happens even when no ProbeDialog is
            // current.
            if (current_ != nullptr) current_->clockAnswers.push_back(static_cast<int>(lParam));
            ReadClockAnswer(static_cast<int>(lParam));
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace testsupport
