// The probe connection: opens a TCP connection to the probed host on a service's port with its
// events going to the main dialog, over IPv4 or IPv6, trying each of the host's addresses in
// turn; takes it down again, and shows texts in the result line.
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

// The port as the lookup takes it: up to five digits.
constexpr int PORT_TEXT_SIZE = 6;

sockaddr_in serverAddress;  // a dotted host's address

// The most a close takes from a connection before it lets the rest go.
constexpr int DRAIN_LIMIT = 64 * 1024;

// Shows why the open failed; the socket made for it, if any, is closed so that failed probes
// leave no descriptors behind.
SOCKET OpenFailed(const char* message, SOCKET s) {
    if (!openAbandoned) ShowResult(message, TRUE);
    if (s != INVALID_SOCKET) closesocket(s);
    return INVALID_SOCKET;
}

void NoSocketText(char (&message)[OPEN_MESSAGE_SIZE], int code) {
    wsprintf(message, "Had to Stop - %s:\n\rCouldn't create socket.",
             WinsockErrorText(static_cast<short>(code)));
}

// An open never waits for another blocking call: that call can end only after the message
// handling that entered the open has returned.
SOCKET BlockedOpen(char (&message)[OPEN_MESSAGE_SIZE], SOCKET s) {
    NoSocketText(message, WSAEINPROGRESS);
    return OpenFailed(message, s);
}

// Reads the host as an IPv6 address, as typed or inside the brackets typed around it, which
// are then dropped from the host; no lookup is made for it.
BOOL ReadIPv6Address(const char* portText, addrinfo** found) {
    addrinfo hints{};
    hints.ai_flags = AI_NUMERICHOST;
    hints.ai_family = AF_INET6;
    hints.ai_socktype = SOCK_STREAM;
    if (getaddrinfo(currentHost, portText, &hints, found) == 0) return TRUE;
    const int length = lstrlen(currentHost);
    if (length < 2 || currentHost[0] != '[' || currentHost[length - 1] != ']') return FALSE;
    char inside[HOST_TEXT_SIZE];
    lstrcpyn(inside, currentHost + 1, static_cast<std::size_t>(length - 1));
    if (getaddrinfo(inside, portText, &hints, found) != 0) return FALSE;
    lstrcpy(currentHost, inside);
    return TRUE;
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

    // The addresses to try: a dotted address as it is, an IPv6 address as it is, or every
    // address the lookup finds for a name, in the order the system's resolver gives them.
    // They are the open's own: an open that a handler tries meanwhile leaves them be.
    addrinfo dotted{};
    addrinfo* found = nullptr;
    char portText[PORT_TEXT_SIZE];
    wsprintf(portText, "%u", port);
    if (WSAIsBlocking()) return BlockedOpen(message, INVALID_SOCKET);
    const u_long address = inet_addr(currentHost);
    if (address != INADDR_NONE) {
        serverAddress.sin_addr.s_addr = address;
        dotted.ai_family = AF_INET;
        dotted.ai_addrlen = sizeof serverAddress;
        dotted.ai_addr = reinterpret_cast<sockaddr*>(&serverAddress);
    } else if (!ReadIPv6Address(portText, &found)) {
        if (WSAIsBlocking()) return BlockedOpen(message, INVALID_SOCKET);
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        const int code = getaddrinfo(currentHost, portText, &hints, &found);
        if (code != 0) {
            wsprintf(message,
                     "Had to Stop - %s:\n\rCouldn't resolve host name or address %s\n\rPlease "
                     "connect first",
                     WinsockErrorText(static_cast<short>(code)), currentHost);
            return OpenFailed(message, INVALID_SOCKET);
        }
    }

    // One address at a time, each connect bounded by the socket library's limit, until one
    // connects; when none does, the failure told is the last address's. A connect that was
    // cancelled ends the open: whoever cancelled it (Stop, Exit) is done with this probe.
    SOCKET s = INVALID_SOCKET;
    for (const addrinfo* each = found != nullptr ? found : &dotted; each != nullptr;
         each = each->ai_next) {
        if (WSAIsBlocking()) {
            NoSocketText(message, WSAEINPROGRESS);
            break;
        }
        s = socket(each->ai_family, SOCK_STREAM, 0);
        if (s == INVALID_SOCKET) {
            NoSocketText(message, WSAGetLastError());
            continue;
        }
        if (connect(s, each->ai_addr, static_cast<int>(each->ai_addrlen)) != SOCKET_ERROR) break;
        const int code = WSAGetLastError();
        if (code == WSAEWOULDBLOCK) break;
        wsprintf(message, "Had to Stop - %s:\n\rCouldn't connect socket\n\rPlease connect first",
                 WinsockErrorText(static_cast<short>(code)));
        closesocket(s);
        s = INVALID_SOCKET;
        if (code == WSAEINTR || code == WSAEINPROGRESS) break;
    }
    freeaddrinfo(found);
    if (s == INVALID_SOCKET) return OpenFailed(message, s);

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
