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

// The reply whose clock setting waits for the time service, and what the line says meanwhile.
char clockHost[HOST_TEXT_SIZE];
char clockDate[DATE_TEXT_SIZE];
constexpr const char* ASKING_FORMAT = "Time from %s: %s\r\nSetting the clock..";

// The 32-bit count of seconds since 1900 ran out on 7 February 2036 06:28:16 UTC and started
// again at 0. As RFC 4330 reads the same count, a value with its top bit set counts from 1900
// and one with it clear from that moment on: each reply stands for one moment between
// 20 January 1968 and 26 February 2104.
std::int64_t CalendarTime(std::uint32_t value) {
    const std::int64_t era = (value & FIRST_ERA_BIT) != 0 ? 0 : SECONDS_PER_ERA;
    return era + value - SECONDS_1900_TO_1970;
}

void ShowTimeLine(const char* host, const char* dateText, const char* clockError) {
    if (clockError == nullptr) {
        wsprintf(resultText, "Time from %s: %s", host, dateText);
    } else {
        wsprintf(resultText, "Time from %s: %s\r\nClock not set: %s", host, dateText, clockError);
    }
    ShowResult(resultText, FALSE);
}

void UseTimeReply(std::uint32_t value) {
    char zoneText[ZONE_TEXT_SIZE];
    GetWindowText(GetDlgItem(mainDialog, IDC_ZONE), zoneText, ZONE_TEXT_SIZE);
    if (zoneText[0] == '\0') {
        RemoveEnvironment("TZ");
    } else {
        char entry[ZONE_TEXT_SIZE + 3];
        wsprintf(entry, "TZ=%s", zoneText);
        PutEnvironment(entry);
    }
    zoneSetting = ParseZone(GetEnvironment("TZ"));

    const std::int64_t t = CalendarTime(value);
    char dateText[DATE_TEXT_SIZE];
    FormatDate(ToLocalTime(t), dateText, DATE_TEXT_SIZE);

    // The clock cannot hold a moment before 1980 in local standard time: it is not set then,
    // and the line says so, as it does when the system refuses the setting.
    if (t - zoneSetting.offsetSeconds < SECONDS_1970_TO_1980) {
        ShowTimeLine(currentHost, dateText, "time before 1980");
    } else if (const int clockError = SetClock(t); clockError == CLOCK_ASKED) {
        // The time service answers later; until then the line says that it is asked.
        clockAsked = TRUE;
        lstrcpy(clockHost, currentHost);
        lstrcpy(clockDate, dateText);
        wsprintf(resultText, ASKING_FORMAT, currentHost, dateText);
        ShowResult(resultText, FALSE);
    } else {
        ShowTimeLine(currentHost, dateText, clockError == 0 ? nullptr : ClockErrorText(clockError));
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
    clockAsked = FALSE;
    // Told only where the line still shows the reply that asked: once another result has
    // taken its place, the answer is about a time no longer shown.
    char asking[RESULT_TEXT_SIZE];
    wsprintf(asking, ASKING_FORMAT, clockHost, clockDate);
    char shown[RESULT_TEXT_SIZE];
    GetWindowText(GetDlgItem(mainDialog, IDC_RESULT), shown, RESULT_TEXT_SIZE);
    if (std::strcmp(shown, asking) != 0) return;
    ShowTimeLine(clockHost, clockDate, error == 0 ? nullptr : ClockErrorText(error));
}
