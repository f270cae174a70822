// A socket library without a network for the fuzz targets: sockets are numbers, connects
// succeed, sends take everything, and receives hand out the bytes the target set.
#include "support/stub_sockets.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "platform/sockets/winsock.h"

namespace {

// One process-wide record stands behind all the socket calls, so the incoming bytes belong to no
// single socket: whichever open socket receives next takes the next piece. A target loads the
// bytes with SetIncoming, runs its code, and can then compare OpenSocketCount to find sockets left
// open. Open sockets and the last error carry over from one SetIncoming to the next.
struct StubState {
    std::string incoming;
    std::size_t taken = 0;
    int error = 0;
    std::set<SOCKET> open;
    SOCKET next = 1;
    int lastError = 0;
};

StubState& State() {
    static StubState state;
    return state;
}

// Returns SOCKET_ERROR so that a call can record its code and fail in one expression.
int Fail(int code) {
    State().lastError = code;
    return SOCKET_ERROR;
}

bool IsOpen(SOCKET s) {
    return State().open.count(s) != 0;
}

}  // namespace

namespace fuzzstub {

void SetIncoming(std::string bytes, int error) {
    State().incoming = std::move(bytes);
    // Reading restarts at the front; an old position past the end of shorter new bytes would make
    // the subtraction in recv wrap around.
    State().taken = 0;
    State().error = error;
}

int OpenSocketCount() {
    return static_cast<int>(State().open.size());
}

}  // namespace fuzzstub

int WSAStartup(WORD, WSADATA* data) {
    if (data != nullptr) std::memset(data, 0, sizeof *data);
    return 0;
}
int WSACleanup() {
    return 0;
}
int WSAGetLastError() {
    return State().lastError;
}
void WSASetLastError(int error) {
    State().lastError = error;
}
BOOL WSAIsBlocking() {
    return FALSE;
}
int WSACancelBlockingCall() {
    return Fail(WSAEINVAL);
}
int WSAAsyncSelect(SOCKET s, HWND, UINT, long) {
    return IsOpen(s) ? 0 : Fail(WSAENOTSOCK);
}

SOCKET socket(int, int, int) {
    // Numbers are not handed out again after a close, so a stale socket fails with WSAENOTSOCK
    // instead of reaching a newer one.
    const SOCKET s = State().next++;
    State().open.insert(s);
    return s;
}
int connect(SOCKET s, const sockaddr*, int) {
    return IsOpen(s) ? 0 : Fail(WSAENOTSOCK);
}
int send(SOCKET s, const char*, int length, int) {
    return IsOpen(s) ? length : Fail(WSAENOTSOCK);
}
int recv(SOCKET s, char* buffer, int length, int) {
    if (!IsOpen(s)) return Fail(WSAENOTSOCK);
    StubState& state = State();
    const std::size_t left = state.incoming.size() - state.taken;
    if (left == 0) return state.error != 0 ? Fail(state.error) : 0;
    // A negative length becomes 0 before the cast, which would otherwise turn it into a huge
    // count. With 10 bytes waiting and a length of 4, successive calls give 4, 4 and 2.
    const std::size_t count = std::min(left, static_cast<std::size_t>(std::max(length, 0)));
    std::memcpy(buffer, state.incoming.data() + state.taken, count);
    state.taken += count;
    return static_cast<int>(count);
}
int shutdown(SOCKET s, int) {
    return IsOpen(s) ? 0 : Fail(WSAENOTSOCK);
}
int setsockopt(SOCKET s, int, int, const char*, int) {
    return IsOpen(s) ? 0 : Fail(WSAENOTSOCK);
}
int closesocket(SOCKET s) {
    // erase answers how many entries it removed, so closing the same socket twice fails the second
    // time.
    return State().open.erase(s) != 0 ? 0 : Fail(WSAENOTSOCK);
}

u_long inet_addr(const char*) {
    return htonl(0x7F000001u);
}
hostent* gethostbyname(const char*) {
    WSASetLastError(WSAHOST_NOT_FOUND);
    return nullptr;
}
