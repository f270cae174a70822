// A socket library without a network for the fuzz targets: sockets are numbers, connects
// succeed unless scripted to fail, sends take everything, and receives hand out the bytes the
// target set.
#include "support/stub_sockets.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "platform/sockets/winsock.h"

namespace {

// Answers the socket calls from one shared state. A target first sets the reply bytes or the
// script; then getaddrinfo builds address lists, socket hands out numbers, connect uses up
// scripted attempts and logs each try, and recv hands out the bytes piece by piece. A call that
// fails leaves its code as the last error. The state owns each address list until freeaddrinfo
// gets its first entry.
struct AddressEntry {
    addrinfo info{};
    SOCKADDR_STORAGE address{};
};

struct StubState {
    std::string incoming;
    // How much of incoming is handed out. It never passes incoming.size(), so the subtraction in
    // recv cannot wrap. It belongs to the state, not to a socket: a second socket reads on where
    // the first stopped.
    std::size_t taken = 0;
    // What recv fails with once the bytes are used up; 0 makes it report the end of the stream.
    int error = 0;
    std::map<SOCKET, int> open;  // each socket's family
    // Only counts up, so the number of a closed socket is not handed out again.
    SOCKET next = 1;
    int lastError = 0;

    fuzzstub::HostScript script;
    std::vector<fuzzstub::Try> tries;
    // Index into script.attempts, moved on by a connect or by a scripted NoSocket.
    std::size_t attemptsTaken = 0;
    int lookups = 0;
    // Keyed by the first entry's address, the same pointer the caller gets and hands back.
    std::map<addrinfo*, std::unique_ptr<std::vector<AddressEntry>>> lists;
};

StubState& State() {
    static StubState state;
    return state;
}

// Lets a call record its code and fail in one return. Success does not clear the last error.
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
    State().taken = 0;
    State().error = error;
}

int OpenSocketCount() {
    return static_cast<int>(State().open.size());
}

// Starts the tries and counts afresh, but leaves open sockets and held address lists, so leaks
// still show across scripts.
void SetHostScript(HostScript script) {
    State().script = std::move(script);
    State().tries.clear();
    State().attemptsTaken = 0;
    State().lookups = 0;
}

const std::vector<Try>& Tries() {
    return State().tries;
}

int LookupsMade() {
    return State().lookups;
}

int AddressListsHeld() {
    return static_cast<int>(State().lists.size());
}

bool IsDottedText(const std::string& text) {
    int parts = 0;
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t end = std::min(text.find('.', at), text.size());
        const std::string part = text.substr(at, end - at);
        // Length and digits are tested before std::stoi, which would throw on other text.
        if (part.empty() || part.size() > 3 ||
            !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
            std::stoi(part) > 255 || ++parts > 4) {
            return false;
        }
        at = end + 1;
    }
    return true;
}

// Looks only at the characters, not at how the groups are arranged. "fe80::1%eth0" passes; "::1%"
// fails because its zone is empty.
bool IsIPv6Text(const std::string& text) {
    const std::size_t zone = text.find('%');
    const std::string address = text.substr(0, zone);
    if (address.find(':') == std::string::npos) return false;
    if (!std::all_of(address.begin(), address.end(), [](char c) {
            return std::isxdigit(static_cast<unsigned char>(c)) != 0 || c == ':' || c == '.';
        })) {
        return false;
    }
    if (zone == std::string::npos) return true;
    const std::string name = text.substr(zone + 1);
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0;
    });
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
// Posts no message to the window; the target dispatches the notifications itself.
int WSAAsyncSelect(SOCKET s, HWND, UINT, long) {
    return IsOpen(s) ? 0 : Fail(WSAENOTSOCK);
}

namespace {

// How the current try ends: the script's next attempt, or a connect once it is used up.
fuzzstub::Attempt CurrentAttempt() {
    const StubState& state = State();
    // An empty script therefore lets connects succeed.
    if (state.attemptsTaken >= state.script.attempts.size()) return fuzzstub::Attempt::Connects;
    return state.script.attempts[state.attemptsTaken];
}

int ConnectError(fuzzstub::Attempt attempt) {
    switch (attempt) {
        case fuzzstub::Attempt::Refused:
            return WSAECONNREFUSED;
        case fuzzstub::Attempt::TimedOut:
            return WSAETIMEDOUT;
        case fuzzstub::Attempt::Unreachable:
            return WSAENETUNREACH;
        case fuzzstub::Attempt::Cancelled:
            return WSAEINTR;
        case fuzzstub::Attempt::Connects:
        case fuzzstub::Attempt::NoSocket:
            break;
    }
    return 0;
}

}  // namespace

SOCKET socket(int family, int, int) {
    StubState& state = State();
    // Only NoSocket ends a try here; other attempts wait for connect. With NoSocket then Refused,
    // the first call fails with WSAEMFILE and is logged with port 0, the second gives a socket,
    // and its connect is refused.
    if (CurrentAttempt() == fuzzstub::Attempt::NoSocket) {
        ++state.attemptsTaken;
        state.tries.push_back({family == AF_INET6 ? 6 : 4, 0});
        Fail(WSAEMFILE);
        return INVALID_SOCKET;
    }
    const SOCKET s = state.next++;
    state.open[s] = family;
    return s;
}
int connect(SOCKET s, const sockaddr* address, int length) {
    StubState& state = State();
    if (!IsOpen(s)) return Fail(WSAENOTSOCK);
    sockaddr_in peer{};
    // Checked before the copy, which reads a whole sockaddr_in.
    if (address == nullptr || length < static_cast<int>(sizeof peer)) return Fail(WSAEFAULT);
    std::memcpy(&peer, address, sizeof peer);
    // The port lies at the same place in the addresses of both families.
    state.tries.push_back({peer.sin_family == AF_INET6 ? 6 : 4, ntohs(peer.sin_port)});
    // The try is already logged here, but a refusal for family or length uses up no scripted
    // attempt.
    if (peer.sin_family != state.open[s]) return Fail(WSAEAFNOSUPPORT);
    if (peer.sin_family == AF_INET6 && length < static_cast<int>(sizeof(sockaddr_in6)))
        return Fail(WSAEFAULT);
    // Must be read before the counter moves, as CurrentAttempt looks at the counter.
    const fuzzstub::Attempt attempt = CurrentAttempt();
    ++state.attemptsTaken;
    return attempt == fuzzstub::Attempt::Connects ? 0 : Fail(ConnectError(attempt));
}
int send(SOCKET s, const char*, int length, int) {
    return IsOpen(s) ? length : Fail(WSAENOTSOCK);
}
int recv(SOCKET s, char* buffer, int length, int) {
    if (!IsOpen(s)) return Fail(WSAENOTSOCK);
    StubState& state = State();
    // Ten bytes read through a buffer of four come as 4, 4 and 2; the next call gives the error or
    // 0.
    const std::size_t left = state.incoming.size() - state.taken;
    if (left == 0) return state.error != 0 ? Fail(state.error) : 0;
    // A negative length counts as 0; cast directly, it would become a huge size.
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
    return State().open.erase(s) != 0 ? 0 : Fail(WSAENOTSOCK);
}

u_long inet_addr(const char* text) {
    return fuzzstub::IsDottedText(text) ? htonl(0x7F000001u) : INADDR_NONE;
}
hostent* gethostbyname(const char*) {
    WSASetLastError(WSAHOST_NOT_FOUND);
    return nullptr;
}

namespace {

// getaddrinfo answers its error code, which is also the last error.
int LookupFailed(int code) {
    Fail(code);
    return code;
}

// The port must already be in network order. The address is the loopback one of the family, ::1 or
// 127.0.0.1.
void FillEntry(bool isIPv6, u_short port, AddressEntry& entry) {
    if (isIPv6) {
        sockaddr_in6 peer{};
        peer.sin6_family = AF_INET6;
        peer.sin6_port = port;
        peer.sin6_addr.s6_addr[15] = 1;
        std::memcpy(&entry.address, &peer, sizeof peer);
        entry.info.ai_addrlen = sizeof peer;
    } else {
        sockaddr_in peer{};
        peer.sin_family = AF_INET;
        peer.sin_port = port;
        peer.sin_addr.s_addr = htonl(0x7F000001u);
        std::memcpy(&entry.address, &peer, sizeof peer);
        entry.info.ai_addrlen = sizeof peer;
    }
    entry.info.ai_family = isIPv6 ? AF_INET6 : AF_INET;
    entry.info.ai_socktype = SOCK_STREAM;
    // Points into the entry itself, so an entry must not be moved or copied once filled.
    entry.info.ai_addr = reinterpret_cast<sockaddr*>(&entry.address);
}

}  // namespace

int getaddrinfo(const char* host, const char* service, const addrinfo* hints, addrinfo** result) {
    StubState& state = State();
    *result = nullptr;
    const bool numeric = hints != nullptr && (hints->ai_flags & AI_NUMERICHOST) != 0;
    const int family = hints != nullptr ? hints->ai_family : AF_UNSPEC;
    int count = 1;
    // A numeric request succeeds only for IPv6 text with an AF_INET6 hint, and does not count as a
    // lookup.
    if (numeric) {
        if (family != AF_INET6 || !fuzzstub::IsIPv6Text(host))
            return LookupFailed(WSAHOST_NOT_FOUND);
    } else {
        // Counted before the scripted error, so failed lookups count too.
        ++state.lookups;
        if (state.script.lookupError != 0) return LookupFailed(state.script.lookupError);
        count = std::max(state.script.addressCount, 1);
    }
    const u_short port = htons(static_cast<u_short>(service != nullptr ? std::atoi(service) : 0));
    // Made at full size at once, as growing would move entries that ai_addr and ai_next point to.
    auto list = std::make_unique<std::vector<AddressEntry>>(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Families alternate from IPv6: three addresses come as 6, 4, 6, or all as 6 when the hint
        // asks for AF_INET6.
        FillEntry(i % 2 == 0 || family == AF_INET6, port, (*list)[static_cast<std::size_t>(i)]);
        if (i > 0)
            (*list)[static_cast<std::size_t>(i - 1)].info.ai_next =
                &(*list)[static_cast<std::size_t>(i)].info;
    }
    *result = &list->front().info;
    state.lists.emplace(*result, std::move(list));
    return 0;
}

// Frees the whole list through its first entry; a pointer that heads no held list changes nothing.
void freeaddrinfo(addrinfo* first) {
    State().lists.erase(first);
}
