// Connecting a socket to an IPv4 or IPv6 address. The descriptor never blocks: a socket in blocking
// mode blocks its caller until the connection stands or fails, waiting in the nested loop of the
// blocking hook.
//
// A host that drops connection requests is given up after 21 s, as a stack with a 3 s first
// retransmission and two retries does; Linux itself would go on retrying for over two minutes,
// with the window showing nothing meanwhile.
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/sockets/detail/net_posix.h"
#include "platform/sockets/detail/socket_wait.h"
#include "platform/sockets/detail/winsock_calls.h"
#include "platform/sockets/detail/winsock_errors.h"
#include "platform/sockets/seams.h"
#include "platform/sockets/winsock.h"

using platform::sockets::Fail;

namespace {

constexpr std::chrono::milliseconds CONNECT_LIMIT{21000};

std::chrono::milliseconds& connectLimit() {
    static std::chrono::milliseconds limit = CONNECT_LIMIT;
    return limit;
}

int WaitForConnection(unsigned int handle, int fd, const platform::net::Peer& peer) {
    // A connection to this machine is often made by the time the connect returns: then there
    // is nothing to wait for.
    const int already = platform::net::ConnectOutcome(fd, peer);
    if (already == 0) {
        platform::sockets::Find(handle)->writable = true;
        return 0;
    }
    if (already != -EALREADY) return Fail(platform::WinsockErrorOf(-already));
    const auto deadline = std::chrono::steady_clock::now() + connectLimit();
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return Fail(WSAETIMEDOUT);
        platform::blocking::BlockingWait wait(handle);
        platform::sockets::FinishWhenReady(wait, fd, platform::watch::WRITE);
        wait.limitTo(left);
        if (!wait.run()) return Fail(wait.timedOut() ? WSAETIMEDOUT : WSAEINTR);
        // The socket may have been closed by a handler while the loop ran.
        if (platform::sockets::Find(handle) == nullptr) return Fail(WSAENOTSOCK);
        const int outcome = platform::net::ConnectOutcome(fd, peer);
        if (outcome == 0) {
            platform::sockets::Find(handle)->writable = true;
            return 0;
        }
        if (outcome != -EALREADY) return Fail(platform::WinsockErrorOf(-outcome));
    }
}

// The far end that a connect's address names, of either family; false when the address is
// too short for its family (the last error set) or of a family the library has no sockets of.
bool ReadPeer(const sockaddr* address, int length, platform::net::Peer* peer) {
    if (address == nullptr || length < static_cast<int>(sizeof(sockaddr_in))) {
        return Fail(WSAEFAULT), false;
    }
    sockaddr_in ipv4;
    std::memcpy(&ipv4, address, sizeof ipv4);
    if (ipv4.sin_family == AF_INET) {
        peer->port = ipv4.sin_port;
        std::memcpy(peer->address, &ipv4.sin_addr, sizeof ipv4.sin_addr);
        return true;
    }
    if (ipv4.sin_family != AF_INET6) return Fail(WSAEAFNOSUPPORT), false;
    if (length < static_cast<int>(sizeof(sockaddr_in6))) return Fail(WSAEFAULT), false;
    sockaddr_in6 ipv6;
    std::memcpy(&ipv6, address, sizeof ipv6);
    peer->isIPv6 = true;
    peer->port = ipv6.sin6_port;
    std::memcpy(peer->address, ipv6.sin6_addr.s6_addr, sizeof peer->address);
    peer->flowInfo = ipv6.sin6_flowinfo;
    peer->scopeId = ipv6.sin6_scope_id;
    return true;
}

}  // namespace

void platform::testing::SetConnectLimit(std::chrono::milliseconds limit) {
    connectLimit() = limit.count() > 0 ? limit : CONNECT_LIMIT;
}

int connect(SOCKET s, const sockaddr* address, int length) {
    platform::sockets::Socket* socket = platform::sockets::Usable(s);
    if (socket == nullptr) return SOCKET_ERROR;
    platform::net::Peer peer;
    if (!ReadPeer(address, length, &peer)) return SOCKET_ERROR;
    if (peer.isIPv6 != socket->isIPv6) return Fail(WSAEAFNOSUPPORT);
    if (!socket->nonBlocking && platform::blocking::InProgress()) return Fail(WSAEINPROGRESS);

    const int started = platform::net::StartConnect(socket->fd, peer);
    if (started == -EINPROGRESS) {
        if (socket->nonBlocking) return Fail(WSAEWOULDBLOCK);
        return WaitForConnection(s, socket->fd, peer);
    }
    if (started < 0) return Fail(platform::WinsockErrorOf(-started));
    socket->writable = true;
    return 0;
}
