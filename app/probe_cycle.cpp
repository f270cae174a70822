// The probe cycle: the one-second tick that meters time on line and its charge and sends a
// probe whenever the interval has passed, and the routing of socket events to the service
// whose probe is pending.
#include "app/probe_cycle.h"

#include <charconv>
#include <limits>

#include "app/notices.h"
#include "platform/dialogs/dialog_calls.h"
#include "platform/windows/strings.h"
#include "platform/windows/window_system.h"
#include "probes/dialog_state.h"
#include "probes/probe_connection.h"
#include "probes/services.h"
#include "probes/time_units.h"
#include "resources/control_ids.h"

std::int32_t secondsOnLine;
short probeInterval;
float ratePerSecond;

WORD dayTimePending;
WORD timePending;
WORD quotePending;
WORD fingerPending;
WORD usersPending;

namespace {

constexpr u_short TOVO_PORT = 23;

float onlineCharge;  // secondsOnLine * ratePerSecond

SOCKET tovoSocket;
char probeHost[HOST_TEXT_SIZE];  // the host field at the tick that probes

// Room for a time on line of any number of hours.
constexpr int TIME_TEXT_SIZE = 30;
// Room for the charge of any float: "$", 39 digits, the point and two decimals.
constexpr int CHARGE_TEXT_SIZE = 48;

BOOL OpenTovo(const char* host) {
    tovoSocket = ProbeOpen(host, TOVO_PORT);
    return tovoSocket == INVALID_SOCKET ? FALSE : TRUE;
}

void CloseTovo() {
    ProbeClose(tovoSocket);
}

using OpenOperation = BOOL (*)(const char* host);
using ReadOperation = BOOL (*)();
using Operation = void (*)();

struct Service {
    int button;
    OpenOperation open;
    ReadOperation read;  // null for Tovo, which reads nothing
    Operation write;     // only Finger writes
    Operation close;
    WORD* pending;  // null for Tovo, which is closed in the tick that opened it
};

// In the order the radio buttons are asked which service is selected.
constexpr Service services[] = {
    {IDC_TOVO, OpenTovo, nullptr, nullptr, CloseTovo, nullptr},
    {IDC_FINGER, OpenFinger, ReadFingerReply, SendFingerQuery, CloseFinger, &fingerPending},
    {IDC_DAYTIME, OpenDayTime, ReadDayTimeReply, nullptr, CloseDayTime, &dayTimePending},
    {IDC_TIME, OpenTime, ReadTimeReply, nullptr, CloseTime, &timePending},
    {IDC_QUOTE, OpenQuote, ReadQuoteReply, nullptr, CloseQuote, &quotePending},
    {IDC_USERS, OpenUsers, ReadUsersReply, nullptr, CloseUsers, &usersPending},
};

// Set while a tick's open waits in a blocking call, so that the ticks the wait lets through
// count their seconds but start no second open.
bool probeOpening;

// Set when a due tick has found the pending probe still waiting and let it be: the next due
// tick that finds it waiting gives it up. Only one service is pending at a time.
BOOL pendingSkipped;

void ShowTimeOnLine() {
    const std::int32_t hours = secondsOnLine / SECONDS_PER_HOUR;
    const std::int32_t minutes = (secondsOnLine - hours * SECONDS_PER_HOUR) / SECONDS_PER_MINUTE;
    const std::int32_t seconds =
        secondsOnLine - hours * SECONDS_PER_HOUR - minutes * SECONDS_PER_MINUTE;
    char text[TIME_TEXT_SIZE];
    wsprintf(text, "%1.2ld:%1.2ld:%1.2ld", hours, minutes, seconds);
    SetDlgItemText(mainDialog, IDC_TIME_ON_LINE, text);
}

void ShowOnlineCharge() {
    if (ratePerSecond == 0) {
        SetDlgItemText(mainDialog, IDC_CHARGE, NO_CHARGE_TEXT);
        return;
    }
    // From the whole time on line every tick, so that the charge never drifts.
    double charge = static_cast<double>(secondsOnLine) * ratePerSecond;
    if (charge > std::numeric_limits<float>::max()) charge = std::numeric_limits<float>::max();
    onlineCharge = static_cast<float>(charge);
    // Two decimals with a point whatever the locale says, and every digit of a big charge.
    char text[CHARGE_TEXT_SIZE] = "$";
    const std::to_chars_result end =
        std::to_chars(text + 1, text + sizeof text - 1, static_cast<double>(onlineCharge),
                      std::chars_format::fixed, 2);
    *end.ptr = '\0';
    SetDlgItemText(mainDialog, IDC_CHARGE, text);
}

bool ProbeDue() {
    // An interval that reads as 0 probes on the first tick only.
    if (probeInterval == 0) return secondsOnLine == 1;
    // Wide enough that no pair of values can overflow the division (the largest negative
    // count by -1 would).
    return std::int64_t{secondsOnLine} % probeInterval == 0 || secondsOnLine == 1;
}

const Service* SelectedService() {
    for (const Service& service : services)
        if (SendDlgItemMessage(mainDialog, service.button, BM_GETCHECK, 0, 0) != 0) return &service;
    return nullptr;
}

// The probe is over: closed, and no longer waited for.
void EndProbe(const Service& service) {
    service.close();
    *service.pending = 0;
}

void SendProbe(const Service& service) {
    if (service.pending != nullptr && *service.pending != 0) {
        // A reply slower than the interval is waited for over one due tick. Still missing at
        // the next, the probe is given up and told as a failed read, and a new probe goes out.
        if (!pendingSkipped) {
            pendingSkipped = TRUE;
            return;
        }
        EndProbe(service);
        wsprintf(resultText, "No reply from %s", currentHost);
        ShowResult(resultText, TRUE);
        TellNoReply();
    }

    probeOpening = true;
    const BOOL opened = service.open(probeHost);
    probeOpening = false;
    if (!opened) {
        // Posted: Stop runs after this tick has returned. An open that Stop gave up belongs to
        // a cycle already over, and stops nothing.
        if (!openAbandoned) {
            TellCycleEnd();
            PostMessage(mainDialog, WM_COMMAND, static_cast<WPARAM>(IDC_STOP), 0);
        }
        return;
    }

    if (service.pending == nullptr) {
        // Tovo counts as received as soon as its connection was established.
        service.close();
        CountOne(&sentCount);
        ShowCount(IDC_SENT, sentCount);
        ShowCount(IDC_RECEIVED, sentCount);
        return;
    }
    CountOne(&sentCount);
    ShowSentCount();
    *service.pending = 1;
    pendingSkipped = FALSE;
}

}  // namespace

void ProbeTick() {
    CountOne(&secondsOnLine);
    ShowTimeOnLine();
    ShowOnlineCharge();

    if (!ProbeDue() || probeOpening) return;

    GetDlgItemText(mainDialog, IDC_HOST, probeHost, sizeof probeHost);
    const Service* service = SelectedService();
    if (service != nullptr) SendProbe(*service);
}

void DispatchSocketNotify(WORD event) {
    // Close events are never asked for, so FD_CLOSE needs no branch of its own.
    for (const Service& service : services) {
        if (service.pending == nullptr || *service.pending == 0) continue;
        if (event == FD_READ) {
            // A read event ends the probe once its read is over, whatever the read found; a
            // Time reply whose bytes come in pieces takes more than one.
            const std::int32_t received = receivedCount;
            if (!service.read()) continue;
            EndProbe(service);
            if (receivedCount != received) TellReply();
        } else if (event == FD_WRITE && service.write != nullptr) {
            service.write();
        }
    }
}

void ClosePendingProbes() {
    for (const Service& service : services) {
        if (service.pending == nullptr || *service.pending == 0) continue;
        EndProbe(service);
    }
}
