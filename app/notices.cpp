// What the desktop is told, and when: only while the person cannot see the dialog (minimised,
// or another window is the one they are working in), and each time in place of what it was
// told before. The beep, the restore and the line go on as they always have.
#include "app/notices.h"

#include "app/version.h"
#include "platform/dialogs/dialog_calls.h"
#include "platform/notify/notify.h"
#include "platform/windows/strings.h"
#include "platform/windows/window_system.h"
#include "probes/dialog_state.h"
#include "probes/probe_connection.h"
#include "probes/services.h"
#include "resources/control_ids.h"

namespace {

// Set by a "No reply from" since the last reply (or Go); cleared by the next reply.
BOOL hostSilent;
// Set once the run has told that the clock was not set.
BOOL clockNotSetTold;

// Room for the longest summary: its words and a host text of up to 255 characters.
constexpr int SUMMARY_SIZE = 40 + HOST_TEXT_SIZE;

// Whether the person sees the dialog: on the screen, and the window they are working in.
BOOL DialogSeen() {
    return !IsIconic(mainDialog) && GetActiveWindow() == mainDialog ? TRUE : FALSE;
}

// Tells the summary with the result line's text as it reads now, unless the dialog is seen.
void Tell(const char* summary, UINT urgency) {
    if (mainDialog == 0 || DialogSeen()) return;
    char line[OPEN_MESSAGE_SIZE];
    GetWindowText(GetDlgItem(mainDialog, IDC_RESULT), line, OPEN_MESSAGE_SIZE);
    NotifyDesktop(mainDialog, summary, line, urgency);
}

}  // namespace

void ForgetNotices() {
    hostSilent = FALSE;
    clockNotSetTold = FALSE;
}

void TellCycleEnd() {
    char summary[SUMMARY_SIZE];
    wsprintf(summary, "%s stopped probing %s", WENDLE_NAME, currentHost);
    Tell(summary, NOTIFY_CRITICAL);
}

void TellNoReply() {
    if (hostSilent) return;
    hostSilent = TRUE;
    char summary[SUMMARY_SIZE];
    wsprintf(summary, "%s stopped answering", currentHost);
    Tell(summary, NOTIFY_NORMAL);
}

void TellClockAnswer() {
    if (!clockNotSet || clockNotSetTold) return;
    clockNotSetTold = TRUE;
    char summary[SUMMARY_SIZE];
    wsprintf(summary, "%s did not set the clock", WENDLE_NAME);
    Tell(summary, NOTIFY_NORMAL);
}

void TellReply() {
    if (!hostSilent) {
        // A reply's clock that was not set is told as the service's answer would be.
        TellClockAnswer();
        return;
    }
    hostSilent = FALSE;
    // The line of a reply that answers again says what became of the clock too.
    if (clockNotSet) clockNotSetTold = TRUE;
    char summary[SUMMARY_SIZE];
    wsprintf(summary, "%s answers again", currentHost);
    Tell(summary, NOTIFY_NORMAL);
}
