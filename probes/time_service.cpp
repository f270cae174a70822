// The Time service (RFC 868, port 37): the server sends the time as four bytes and closes; the
// reply sets the clock under the typed zone and its date is shown.
#include <cstring>

#include "platform/dialogs/dialog_calls.h"
#include "platform/system/clock.h"
#include "platform/system/environment.h"
#include "platform/windows/strings.h"
#include "probes/dialog_state.h"
#include "probes/error_text.h"
#include "probes/probe_connection.h"
#include "probes/services.h"
#include "probes/zone.h"
#include "resources/control_ids.h"

SOCKET dayTimeSocket = INVALID_SOCKET;
BOOL clockAsked;
BOOL clockNotSet;

namespace {

constexpr u_short TIME_PORT = 37;
constexpr int TIME_REPLY_SIZE = 4;
constexpr std::int64_t SECONDS_1900_TO_1970 = 2208988800;  // 70 years with 17 leap days
constexpr std::int64_t SECONDS_PER_ERA = 0x100000000;      // the reply's count runs out
constexpr std::uint32_t FIRST_ERA_BIT = 0x80000000u;
constexpr std::int64_t SECONDS_1970_TO_1980 = 315532800;  // the clock's dates start in 1980
constexpr int ZONE_TEXT_SIZE = 40;                        // 39 characters
constexpr int DATE_TEXT_SIZE = 29;

// The reply as it has come so far: a server's four bytes may arrive in pieces.
char timeReply[TIME_REPLY_SIZE];
int timeReplyLength;

// The clock's question to the time service: one at a time. While it is out, the line shows
// the latest reply that waits for its answer, which is told there once it comes.
BOOL clockWaitOver;  // no answer within the program's wait; the question is still out
char clockHost[HOST_TEXT_SIZE];
char clockDate[DATE_TEXT_SIZE];
constexpr const char* ASKING_FORMAT = "Time from %s: %s\r\nSetting the clock..";
constexpr const char* NOT_SET_FORMAT = "Time from %s: %s\r\nClock not set: %s";
constexpr const char* UNKNOWN_FORMAT = "Time from %s: %s\r\nClock setting unknown: %s";

// A refusal of this run (until the next Go): later replies are told it without asking again,
// so that nobody is asked for a password at every reply after saying no.
// Empty while the run has had no refusal; a refusal's words are never empty.
constexpr int REFUSAL_TEXT_SIZE = RESULT_TEXT_SIZE;
char clockRefusal[REFUSAL_TEXT_SIZE];

// The 32-bit count of seconds since 1900 ran out on 7 February 2036 06:28:16 UTC and started
// again at 0. As RFC 4330 reads the same count, a value with its top bit set counts from 1900
// and one with it clear from that moment on: each reply stands for one moment between
// 20 January 1968 and 26 February 2104.
std::int64_t CalendarTime(std::uint32_t value) {
    const std::int64_t era = (value & FIRST_ERA_BIT) != 0 ? 0 : SECONDS_PER_ERA;
    return era + value - SECONDS_1900_TO_1970;
}

// The line for a reply once the clock's fate is known: set, not set and why, or unknown.
// Answers TRUE for a line that says the clock was not set.
template <std::size_t N>
BOOL FormatTimeLine(char (&text)[N], const char* host, const char* dateText, int clockError) {
    if (clockError == 0) {
        wsprintf(text, "Time from %s: %s", host, dateText);
    } else if (clockError == TIME_SERVICE_UNCLEAR || clockError == TIME_SERVICE_SLOW) {
        wsprintf(text, UNKNOWN_FORMAT, host, dateText, ClockErrorText(clockError));
    } else {
        wsprintf(text, NOT_SET_FORMAT, host, dateText, ClockErrorText(clockError));
        return TRUE;
    }
    return FALSE;
}

// The line of the reply that waits for the service's answer.
template <std::size_t N>
void FormatWaitingLine(char (&text)[N]) {
    if (clockWaitOver) {
        FormatTimeLine(text, clockHost, clockDate, TIME_SERVICE_SLOW);
    } else {
        wsprintf(text, ASKING_FORMAT, clockHost, clockDate);
    }
}

// Whether the line still shows the reply that waits: once another result has taken its
// place, the answer is about a time no longer shown.
bool LineShowsWaitingReply() {
    char waiting[RESULT_TEXT_SIZE];
    FormatWaitingLine(waiting);
    char shown[RESULT_TEXT_SIZE];
    GetWindowText(GetDlgItem(mainDialog, IDC_RESULT), shown, RESULT_TEXT_SIZE);
    return std::strcmp(shown, waiting) == 0;
}

// A reply whose clock was not set, for the reason given.
void ShowNotSet(const char* host, const char* dateText, const char* reason) {
    wsprintf(resultText, NOT_SET_FORMAT, host, dateText, reason);
    clockNotSet = TRUE;
    ShowResult(resultText, FALSE);
}

void ShowWaitingReply(const char* host, const char* dateText) {
    lstrcpy(clockHost, host);
    lstrcpy(clockDate, dateText);
    FormatWaitingLine(resultText);
    clockNotSet = FALSE;
    ShowResult(resultText, FALSE);
}

// Sets the program's TZ value from the zone text, or removes it for an empty one, and derives
// the zone setting from it. A value that already holds the text is left as it is: replacing it
// would change nothing but cost the environment a copy.
void InstallZone(const char* zoneText) {
    const char* inForce = GetEnvironment("TZ");
    if (zoneText[0] == '\0') {
        if (inForce != nullptr) RemoveEnvironment("TZ");
        inForce = nullptr;
    } else if (inForce == nullptr || std::strcmp(inForce, zoneText) != 0) {
        char entry[ZONE_TEXT_SIZE + 3];
        wsprintf(entry, "TZ=%s", zoneText);
        PutEnvironment(entry);
        inForce = GetEnvironment("TZ");
    }
    zoneSetting = ParseZone(inForce);
}

void UseTimeReply(std::uint32_t value) {
    char zoneText[ZONE_TEXT_SIZE];
    GetWindowText(GetDlgItem(mainDialog, IDC_ZONE), zoneText, ZONE_TEXT_SIZE);
    InstallZone(zoneText);

    const std::int64_t t = CalendarTime(value);
    char dateText[DATE_TEXT_SIZE];
    FormatDate(ToLocalTime(t), dateText, DATE_TEXT_SIZE);

    // The clock cannot hold a moment before 1980 in local standard time: it is not set then,
    // and the line says so, as it does when the system refuses the setting.
    if (t - zoneSetting.offsetSeconds < SECONDS_1970_TO_1980) {
        ShowNotSet(currentHost, dateText, "time before 1980");
    } else if (clockRefusal[0] != '\0') {
        ShowNotSet(currentHost, dateText, clockRefusal);
    } else if (clockAsked) {
        // One question at a time: this reply waits for the answer to the one already out.
        ShowWaitingReply(currentHost, dateText);
    } else if (const int clockError = SetClock(t); clockError == CLOCK_ASKED) {
        // The time service answers later; until then the line says that it is asked.
        clockAsked = TRUE;
        clockWaitOver = FALSE;
        ShowWaitingReply(currentHost, dateText);
    } else {
        clockNotSet = FormatTimeLine(resultText, currentHost, dateText, clockError);
        ShowResult(resultText, FALSE);
    }

    CountOne(&receivedCount);
    ShowReceivedCount();
}

}  // namespace

BOOL OpenTime(const char* host) {
    std::memset(timeReply, 0, sizeof timeReply);
    timeReplyLength = 0;
    dayTimeSocket = ProbeOpen(host, TIME_PORT);
    return dayTimeSocket == INVALID_SOCKET ? FALSE : TRUE;
}

BOOL ReadTimeReply() {
    if (timeReplyLength == 0) SetWindowText(GetDlgItem(mainDialog, IDC_RESULT), "Reading");
    if (WSAIsBlocking()) WSACancelBlockingCall();

    const int received =
        recv(dayTimeSocket, timeReply + timeReplyLength, TIME_REPLY_SIZE - timeReplyLength, 0);
    if (received == SOCKET_ERROR) {
        const int code = WSAGetLastError();
        if (code == WSAEWOULDBLOCK) return TRUE;
        wsprintf(resultText, "Recv %s; service probably not running",
                 WinsockErrorText(static_cast<short>(code)));
        ShowResult(resultText, TRUE);
        return TRUE;
    }
    // What has come is kept; the rest follows with the next read event, until the server
    // closes.
    timeReplyLength += received;
    if (received > 0 && timeReplyLength < TIME_REPLY_SIZE) return FALSE;

    std::uint32_t networkValue = 0;
    std::memcpy(&networkValue, timeReply, TIME_REPLY_SIZE);
    const auto value = static_cast<std::uint32_t>(ntohl(networkValue));
    if (timeReplyLength != TIME_REPLY_SIZE || value == 0) {
        wsprintf(resultText, "Time from %s didn't come in..", currentHost);
        ShowResult(resultText, TRUE);
        return TRUE;
    }
    UseTimeReply(value);
    return TRUE;
}

void CloseTime() {
    ProbeClose(dayTimeSocket);
}

void ReadClockAnswer(int error) {
    if (!clockAsked) return;
    const bool shown = LineShowsWaitingReply();
    if (error == TIME_SERVICE_SLOW) {
        // Not an answer: the question stays out, and its answer is still told when it comes.
        clockWaitOver = TRUE;
    } else {
        clockAsked = FALSE;
        clockWaitOver = FALSE;
        if (error == TIME_SERVICE_REFUSED) lstrcpy(clockRefusal, ClockErrorText(error));
    }
    if (!shown) return;
    if (clockAsked) {
        FormatWaitingLine(resultText);
        clockNotSet = FALSE;
    } else {
        clockNotSet = FormatTimeLine(resultText, clockHost, clockDate, error);
    }
    ShowResult(resultText, FALSE);
}

void ForgetClockRefusal() {
    clockRefusal[0] = '\0';
    clockNotSet = FALSE;
}
