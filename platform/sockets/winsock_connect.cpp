// Connecting a socket. A socket in blocking mode blocks its caller until the connection stands
// or fails, but waits in the nested loop of the blocking hook, never in the system.
#include <cerrno>
#include <cstring>

#include "platform/sockets/net_posix.h"
#include "platform/sockets/socket_blocking.h"
#include "platform/sockets/socket_calls.h"
#include "platform/sockets/socket_errors.h"
#include "platform/sockets/winsock.h"

using platform::sockets::Fail;

namespace {

int WaitForConnection(unsigned int handle, int fd) {
    platform::blocking::BlockingWait wait(handle);
    wait.finishWhenWritable(fd);
    if (!wait.run()) return Fail(WSAEINTR);
    // The socket may have been closed by a handler while the loop ran.
    if (platform::sockets::Find(handle) == nullptr) return Fail(WSAENOTSOCK);
    const int outcome = platform::net::ConnectOutcome(fd);
    if (outcome < 0) return Fail(platform::WinsockErrorOf(-outcome));
    return 0;
}

}  // namespace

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

    const int fd = socket->fd;
    if (socket->nonBlocking) {
        const int started = platform::net::StartConnect(fd, peer.sin_addr.s_addr, peer.sin_port);
        if (started == -EINPROGRESS) return Fail(WSAEWOULDBLOCK);
        if (started < 0) return Fail(platform::WinsockErrorOf(-started));
        return 0;
    }

    const int madeNonBlocking = platform::net::SetNonBlocking(fd, true);
    if (madeNonBlocking < 0) return Fail(platform::WinsockErrorOf(-madeNonBlocking));
    const int started = platform::net::StartConnect(fd, peer.sin_addr.s_addr, peer.sin_port);
    int result = 0;
    if (started == -EINPROGRESS) {
        result = WaitForConnection(s, fd);
    } else if (started < 0) {
        result = Fail(platform::WinsockErrorOf(-started));
    }
    // A handler may have closed the socket (and its descriptor) during the wait.
    platform::sockets::Socket* after = platform::sockets::Find(s);
    if (after != nullptr && !after->nonBlocking) platform::net::SetNonBlocking(fd, false);
    return result;
}
