// The probe connection: opens a TCP connection to the probed host on a service's port with its
// events going to the main dialog, takes it down again, and shows texts in the result line.
#include "probes/probe_connection.h"

#include <cstring>

#include "platform/dialogs/dialog_calls.h"
#include "platform/windows/strings.h"
#include "probes/dialog_state.h"
#include "probes/error_text.h"
#include "resources/control_ids.h"

char currentHost[HOST_TEXT_SIZE];
char replyBuffer[REPLY_BUFFER_SIZE];
char resultText[RESULT_TEXT_SIZE];
BOOL resultIsError;
BOOL openAbandoned;

namespace {

// The lookup failure is the longest: 136 characters besides a host text of up to 255.
constexpr int OPEN_MESSAGE_SIZE = 136 + HOST_TEXT_SIZE;

sockaddr_in serverAddress;

// The most a close takes from a connection before it lets the rest go.
constexpr int DRAIN_LIMIT = 64 * 1024;

// Shows why the open failed; the socket made for it, if any, is closed so that failed probes
// leave no descriptors behind.
SOCKET OpenFailed(const char* message, SOCKET s) {
    if (!openAbandoned) ShowResult(message, TRUE);
    if (s != INVALID_SOCKET) closesocket(s);
    return INVALID_SOCKET;
}

// An open never waits for another blocking call: that call can end only after the message
// handling that entered the open has returned.
SOCKET BlockedOpen(char (&message)[OPEN_MESSAGE_SIZE], SOCKET s) {
    wsprintf(message, "Had to Stop - %s:\n\rCouldn't create socket.",
             WinsockErrorText(WSAEINPROGRESS));
    return OpenFailed(message, s);
}

}  // namespace

SOCKET ProbeOpen(const char* host, u_short port) {
    char message[OPEN_MESSAGE_SIZE];
    lstrcpy(currentHost, host);
    openAbandoned = FALSE;

    std::memset(&serverAddress, 0, sizeof serverAddress);
    if (WSAIsBlocking()) return BlockedOpen(message, INVALID_SOCKET);
    serverAddress.sin_port = htons(port);
    serverAddress.sin_family = AF_INET;

    if (WSAIsBlocking()) return BlockedOpen(message, INVALID_SOCKET);
    const SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    if (s == INVALID_SOCKET) {
        wsprintf(message, "Had to Stop - %s:\n\rCouldn't create socket.",
                 WinsockErrorText(static_cast<short>(WSAGetLastError())));
        return OpenFailed(message, s);
    }

    if (WSAIsBlocking()) return BlockedOpen(message, s);
    const u_long address = inet_addr(host);
    if (address != INADDR_NONE) {
        serverAddress.sin_addr.s_addr = address;
    } else {
        if (WSAIsBlocking()) return BlockedOpen(message, s);
        const hostent* entry = gethostbyname(host);
        if (entry == nullptr || entry->h_addr_list == nullptr || entry->h_addr_list[0] == nullptr) {
            wsprintf(message,
                     "Had to Stop - %s:\n\rCouldn't resolve host name or address %s\n\rPlease "
                     "connect first",
                     WinsockErrorText(static_cast<short>(WSAGetLastError())), host);
            return OpenFailed(message, s);
        }
        const int length = entry->h_length < 0 ? 0 : entry->h_length;
        std::memcpy(&serverAddress.sin_addr, entry->h_addr_list[0],
                    length < static_cast<int>(sizeof serverAddress.sin_addr)
                        ? static_cast<std::size_t>(length)
                        : sizeof serverAddress.sin_addr);
    }

    if (WSAIsBlocking()) return BlockedOpen(message, s);
    if (connect(s, reinterpret_cast<const sockaddr*>(&serverAddress), sizeof serverAddress) ==
        SOCKET_ERROR) {
        const int code = WSAGetLastError();
        if (code != WSAEWOULDBLOCK) {
            wsprintf(message,
                     "Had to Stop - %s:\n\rCouldn't connect socket\n\rPlease connect first",
                     WinsockErrorText(static_cast<short>(code)));
            return OpenFailed(message, s);
        }
    }

    if (WSAIsBlocking()) return BlockedOpen(message, s);
    if (WSAAsyncSelect(s, mainDialog, WM_SOCKET_NOTIFY, FD_READ | FD_WRITE) == SOCKET_ERROR) {
        wsprintf(message, "Had to Stop - %s:\n\rCouldn't start WSAAsynchSelect.",
                 WinsockErrorText(static_cast<short>(WSAGetLastError())));
        return OpenFailed(message, s);
    }
    return s;
}

int ProbeClose(SOCKET s) {
    if (WSAIsBlocking()) WSACancelBlockingCall();
    if (shutdown(s, 1) == SOCKET_ERROR) WSAGetLastError();
    // What has arrived is taken and dropped, up to the first receive that finds nothing, but
    // never more than DRAIN_LIMIT: a peer that never stops sending would hold the window for
    // as long as it likes. Data left unread turn the close into a reset, which is as good.
    // What is dropped goes into scratch space of its own, as much as the limit at once, so a
    // large reply costs a few receives rather than one for every 255 bytes.
    static char drainScratch[DRAIN_LIMIT];
    int drained = 0;
    while (drained < DRAIN_LIMIT) {
        const int received = recv(s, drainScratch, DRAIN_LIMIT - drained, 0);
        if (received <= 0) break;
        drained += received;
    }
    if (shutdown(s, 2) == SOCKET_ERROR) WSAGetLastError();
    const char dontLinger[4] = {0, 0, 0, 0};
    setsockopt(s, SOL_SOCKET, SO_DONTLINGER, dontLinger, sizeof dontLinger);
    return closesocket(s);
}

void AbandonProbeOpen() {
    if (!WSAIsBlocking()) return;
    openAbandoned = TRUE;
    WSACancelBlockingCall();
}

void ShowResult(const char* text, BOOL isError) {
    // The flag first: setting the text redraws the line, and the redraw asks for its colour.
    resultIsError = isError;
    const HWND resultLine = GetDlgItem(mainDialog, IDC_RESULT);
    // A screen reader hears each new result: an error at once, the others after what it says.
    SetLiveRegion(resultLine, isError ? LIVE_ERROR : LIVE_POLITE);
    SetWindowText(resultLine, text);
}
