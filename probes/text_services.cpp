// The text services: DayTime (RFC 867, port 13), Quote of the Day (RFC 865, port 17) and
// Active Users (RFC 866, port 11) answer a bare connection with a text, which is shown with
// the host's name. One read serves all three; the table holds where they differ.
#include "platform/dialogs/dialog_calls.h"
#include "platform/windows/strings.h"
#include "probes/dialog_state.h"
#include "probes/error_text.h"
#include "probes/probe_connection.h"
#include "probes/services.h"
#include "resources/control_ids.h"

namespace {

SOCKET quoteSocket = INVALID_SOCKET;
SOCKET usersSocket = INVALID_SOCKET;

constexpr u_short DAYTIME_PORT = 13;
constexpr u_short QUOTE_PORT = 17;
constexpr u_short USERS_PORT = 11;

struct TextService {
    SOCKET* socket;
    u_short port;
    const char* errorFormat;
    const char* successFormat;
    // DayTime shows each text through ShowResult as it is formatted; Quote and Users put
    // whatever resultText holds at the end into the result line directly, keeping its colour.
    bool showsThroughResult;
};

const TextService dayTimeService = {&dayTimeSocket, DAYTIME_PORT,
                                    "Recv %s; service probably not running", "Time from %s: %s",
                                    true};
const TextService quoteService = {&quoteSocket, QUOTE_PORT, "Recv %s; service probably not running",
                                  "Quote from %s: %s", false};
const TextService usersService = {&usersSocket, USERS_PORT,
                                  "User Recv %s; service probably not running", "Users from %s: %s",
                                  false};

BOOL OpenTextService(const TextService& service, const char* host) {
    *service.socket = ProbeOpen(host, service.port);
    return *service.socket == INVALID_SOCKET ? FALSE : TRUE;
}

void ReadTextReply(const TextService& service) {
    const HWND resultLine = GetDlgItem(mainDialog, IDC_RESULT);
    SetWindowText(resultLine, "Reading");
    if (WSAIsBlocking()) WSACancelBlockingCall();

    const int received = recv(*service.socket, replyBuffer, REPLY_RECEIVE_SIZE, 0);
    if (received == SOCKET_ERROR) {
        const int code = WSAGetLastError();
        if (code != WSAEWOULDBLOCK) {
            wsprintf(resultText, service.errorFormat, WinsockErrorText(static_cast<short>(code)));
            if (service.showsThroughResult) ShowResult(resultText, TRUE);
        }
    } else {
        replyBuffer[received] = '\0';
        wsprintf(resultText, service.successFormat, currentHost, replyBuffer);
        if (service.showsThroughResult) ShowResult(resultText, FALSE);
        CountOne(&receivedCount);
        ShowReceivedCount();
    }
    if (!service.showsThroughResult) SetWindowText(resultLine, resultText);
}

}  // namespace

BOOL OpenDayTime(const char* host) {
    return OpenTextService(dayTimeService, host);
}
BOOL ReadDayTimeReply() {
    ReadTextReply(dayTimeService);
    return TRUE;
}
void CloseDayTime() {
    ProbeClose(dayTimeSocket);
}

BOOL OpenQuote(const char* host) {
    return OpenTextService(quoteService, host);
}
BOOL ReadQuoteReply() {
    ReadTextReply(quoteService);
    return TRUE;
}
void CloseQuote() {
    ProbeClose(quoteSocket);
}

BOOL OpenUsers(const char* host) {
    return OpenTextService(usersService, host);
}
BOOL ReadUsersReply() {
    ReadTextReply(usersService);
    return TRUE;
}
void CloseUsers() {
    ProbeClose(usersSocket);
}
