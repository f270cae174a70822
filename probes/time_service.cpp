// The Time service (RFC 868, port 37): the server sends the time as four bytes and closes; the
// reply sets the clock under the typed zone and its date is shown.
#include <cstring>

#include "platform/dialogs/dialog_calls.h"
#include "platform/system/clock.h"
#include "platform/system/environment.h"
#include "platform/windows/strings.h"
#include "probes/control_ids.h"
#include "probes/dialog.h"
#include "probes/error_text.h"
#include "probes/probe_connection.h"
#include "probes/services.h"
#include "probes/zone.h"

SOCKET dayTimeSocket = INVALID_SOCKET;

namespace {

constexpr u_short TIME_PORT = 37;
constexpr int TIME_REPLY_SIZE = 4;
constexpr std::uint32_t SECONDS_1900_TO_1970 = 2208988800u;  // 70 years with 17 leap days
constexpr std::int64_t SECONDS_1970_TO_1980 = 315532800;     // the clock's dates start in 1980
constexpr int ZONE_TEXT_SIZE = 40;                           // 39 characters
constexpr int DATE_TEXT_SIZE = 29;

}  // namespace

BOOL OpenTime(const char* host) {
    dayTimeSocket = ProbeOpen(host, TIME_PORT);
    return dayTimeSocket == INVALID_SOCKET ? FALSE : TRUE;
}

void ReadTimeReply() {
    char reply[TIME_REPLY_SIZE] = {0, 0, 0, 0};
    SetWindowText(GetDlgItem(mainDialog, IDC_RESULT), "Reading");
    if (WSAIsBlocking()) WSACancelBlockingCall();

    const int received = recv(dayTimeSocket, reply, TIME_REPLY_SIZE, 0);
    if (received == SOCKET_ERROR) {
        const int code = WSAGetLastError();
        if (code == WSAEWOULDBLOCK) return;
        wsprintf(resultText, "Recv %s; service probably not running",
                 WinsockErrorText(static_cast<short>(code)));
        ShowResult(resultText, TRUE);
        return;
    }

    std::uint32_t networkValue = 0;
    std::memcpy(&networkValue, reply, TIME_REPLY_SIZE);
    if (received != TIME_REPLY_SIZE || networkValue == 0) {
        wsprintf(resultText, "Time from %s didn't come in..", currentHost);
        ShowResult(resultText, TRUE);
        return;
    }
    const auto value = static_cast<std::uint32_t>(ntohl(networkValue));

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

    // The reply runs out in 2036 and starts again at 0; the wrap of this subtraction carries
    // such replies on to 2038.
    const std::int32_t t = static_cast<std::int32_t>(value - SECONDS_1900_TO_1970);

    // The clock cannot hold a moment before 1980 in local standard time: it is not set then,
    // and the line says so, as it does when the system refuses the setting.
    const char* clockError = nullptr;
    if (std::int64_t{t} - zoneSetting.offsetSeconds < SECONDS_1970_TO_1980) {
        clockError = "time before 1980";
    } else if (const int error = SetClock(t); error != 0) {
        clockError = ClockErrorText(error);
    }

    char dateText[DATE_TEXT_SIZE];
    FormatDate(ToLocalTime(t), dateText, DATE_TEXT_SIZE);
    if (clockError == nullptr) {
        wsprintf(resultText, "Time from %s: %s", currentHost, dateText);
    } else {
        wsprintf(resultText, "Time from %s: %s\r\nClock not set: %s", currentHost, dateText,
                 clockError);
    }
    ShowResult(resultText, FALSE);

    CountOne(&receivedCount);
    ShowReceivedCount();
}

void CloseTime() {
    ProbeClose(dayTimeSocket);
}
