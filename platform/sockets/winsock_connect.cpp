// Connecting a socket. The descriptor never blocks: a socket in blocking mode blocks its caller
// until the connection stands or fails, waiting in the nested loop of the blocking hook.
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

int WaitForConnection(unsigned int handle, int fd, const sockaddr_in& peer) {
    // A connection to this machine is often made by the time the connect returns: then there
    // is nothing to wait for.
    const int already = platform::net::ConnectOutcome(fd, peer.sin_addr.s_addr, peer.sin_port);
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
        const int outcome = platform::net::ConnectOutcome(fd, peer.sin_addr.s_addr, peer.sin_port);
        if (outcome == 0) {
            platform::sockets::Find(handle)->writable = true;
            return 0;
        }
        if (outcome != -EALREADY) return Fail(platform::WinsockErrorOf(-outcome));
    }
}

}  // namespace

void platform::testing::SetConnectLimit(std::chrono::milliseconds limit) {
    connectLimit() = limit.count() > 0 ? limit : CONNECT_LIMIT;
}

int connect(SOCKET s, const sockaddr* address, int length) {
    platform::sockets::Socket* socket = platform::sockets::Usable(s);
    if (socket == nullptr) return SOCKET_ERROR;
    if (address == nullptr || length < static_cast<int>(sizeof(sockaddr_in))) {
        return Fail(WSAEFAULT);
    }
    sockaddr_in peer;
    std::memcpy(&peer, address, sizeof peer);
    if (peer.sin_family != AF_INET) return Fail(WSAEAFNOSUPPORT);
    if (!socket->nonBlocking && platform::blocking::InProgress()) return Fail(WSAEINPROGRESS);

    const int started =
        platform::net::StartConnect(socket->fd, peer.sin_addr.s_addr, peer.sin_port);
    if (started == -EINPROGRESS) {
        if (socket->nonBlocking) return Fail(WSAEWOULDBLOCK);
        return WaitForConnection(s, socket->fd, peer);
    }
    if (started < 0) return Fail(platform::WinsockErrorOf(-started));
    socket->writable = true;
    return 0;
}
