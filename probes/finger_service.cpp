// The Finger service (RFC 1288, port 79): the user's name goes out on the connection's write
// event, and the beginning of the server's answer is shown.
#include "platform/dialogs/dialog_calls.h"
#include "platform/windows/strings.h"
#include "probes/dialog_state.h"
#include "probes/error_text.h"
#include "probes/probe_connection.h"
#include "probes/services.h"
#include "resources/control_ids.h"

// Runs one exchange over fingerSocket, which the open step fills and the send, read and close
// steps use. A successful send then narrows the socket's events to reading, replacing the pair
// ProbeOpen asked for, so that a later write event does not send the query twice. The counts rise
// only after a successful send or receive.
SOCKET fingerSocket = INVALID_SOCKET;

namespace {

constexpr u_short FINGER_PORT = 79;
constexpr int USER_TEXT_SIZE = 40;                  // 39 characters
// 39 + 3 = 42 bytes, so the longest name still leaves room for the line end appended to it.
constexpr int QUERY_SIZE = USER_TEXT_SIZE - 1 + 3;  // the user, CR LF and the terminator

}  // namespace

BOOL OpenFinger(const char* host) {
    fingerSocket = ProbeOpen(host, FINGER_PORT);
    return fingerSocket == INVALID_SOCKET ? FALSE : TRUE;
}

void SendFingerQuery() {
    char query[QUERY_SIZE];
    GetWindowText(GetDlgItem(mainDialog, IDC_USER), query, USER_TEXT_SIZE);
    SetWindowText(GetDlgItem(mainDialog, IDC_RESULT), "Writing");
    if (WSAIsBlocking()) WSACancelBlockingCall();
    lstrcat(query, "\r\n");

    // The length leaves out the terminator: "bob" makes 5 bytes, an empty name just CR LF.
    const int sent = send(fingerSocket, query, lstrlen(query), 0);
    if (sent == SOCKET_ERROR) {
        wsprintf(resultText, "Send %s", WinsockErrorText(static_cast<short>(WSAGetLastError())));
        ShowResult(resultText, TRUE);
        return;
    }
    wsprintf(resultText, "Sent %d bytes to %s", sent, currentHost);
    ShowResult(resultText, FALSE);
    CountOne(&sentCount);
    ShowSentCount();

    // The query is out: from now on only the answer matters.
    if (WSAAsyncSelect(fingerSocket, mainDialog, WM_SOCKET_NOTIFY, FD_READ) == SOCKET_ERROR) {
        wsprintf(resultText, "%s: Couldn't start WSAAsynchSelect.",
                 WinsockErrorText(static_cast<short>(WSAGetLastError())));
        ShowResult(resultText, TRUE);
    }
}

BOOL ReadFingerReply() {
    SetWindowText(GetDlgItem(mainDialog, IDC_RESULT), "Reading");
    if (WSAIsBlocking()) WSACancelBlockingCall();

    const int received = recv(fingerSocket, replyBuffer, REPLY_RECEIVE_SIZE, 0);
    if (received == SOCKET_ERROR) {
        const int code = WSAGetLastError();
        if (code == WSAEWOULDBLOCK) {
            lstrcpy(resultText, "Recv is blocking..");
        } else {
            wsprintf(resultText, "Recv %s; finger probably not running",
                     WinsockErrorText(static_cast<short>(code)));
        }
        ShowResult(resultText, TRUE);
        return TRUE;
    }
    // At most 255 bytes came, so the terminator lands on index 255 at the latest; 0 bytes, a
    // closed connection, gives an empty text that still counts as received.
    replyBuffer[received] = '\0';
    wsprintf(resultText, "Fingered %s, got %s", currentHost, replyBuffer);
    ShowResult(resultText, FALSE);
    CountOne(&receivedCount);
    ShowReceivedCount();
    return TRUE;
}

void CloseFinger() {
    // The rest of a long answer is drained here unseen, up to the limit ProbeClose sets.
    ProbeClose(fingerSocket);
}
