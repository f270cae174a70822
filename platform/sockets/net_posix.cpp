// TCP over IPv4 and IPv6 on file descriptors: the POSIX calls behind the socket library. No signal
// is ever raised by a send to a closed peer, and no descriptor outlives a failed step.
#include "platform/sockets/detail/net_posix.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform::net {
namespace {

int Answer(int result) {
    return result < 0 ? -errno : result;
}

// A transfer call, made again while a signal interrupts it before it moved anything.
template <typename Transfer>
long Retried(Transfer transfer) {
    long result;
    do {
        result = transfer();
    } while (result < 0 && errno == EINTR);
    return result < 0 ? -errno : result;
}

// The socket library's message flags have the same meaning as these, but not by contract.
int SystemFlags(int flags, int* unknown) {
    int system = 0;
    if (flags & 1) system |= MSG_OOB;
    if (flags & 2) system |= MSG_PEEK;
    if (flags & 4) system |= MSG_DONTROUTE;
    *unknown = flags & ~7;
    return system;
}

}  // namespace

int OpenStreamSocket(bool isIPv6) {
    const int fd =
        ::socket(isIPv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0 || !isIPv6) return Answer(fd);
    // The system's default, which a machine may have changed: mapped addresses go over IPv4.
    const int both = 0;
    ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &both, sizeof both);
    return fd;
}

int CloseDescriptor(int fd) {
    // On Linux the descriptor is gone even when close reports EINTR; never close it twice.
    const int result = ::close(fd);
    return result < 0 && errno != EINTR ? -errno : 0;
}

namespace {

int Connect(int fd, const Peer& peer) {
    if (peer.isIPv6) {
        sockaddr_in6 far{};
        far.sin6_family = AF_INET6;
        far.sin6_port = peer.port;
        far.sin6_flowinfo = peer.flowInfo;
        std::memcpy(&far.sin6_addr, peer.address, sizeof far.sin6_addr);
        far.sin6_scope_id = peer.scopeId;
        return ::connect(fd, reinterpret_cast<const sockaddr*>(&far), sizeof far) < 0 ? -errno : 0;
    }
    sockaddr_in far{};
    far.sin_family = AF_INET;
    far.sin_port = peer.port;
    std::memcpy(&far.sin_addr, peer.address, sizeof far.sin_addr);
    return ::connect(fd, reinterpret_cast<const sockaddr*>(&far), sizeof far) < 0 ? -errno : 0;
}

}  // namespace

int StartConnect(int fd, const Peer& peer) {
    const int result = Connect(fd, peer);
    // An interrupted connect goes on in the background, exactly as one in progress.
    return result == -EINTR ? -EINPROGRESS : result;
}

int ConnectOutcome(int fd, const Peer& peer) {
    // Asked again, a connection under way tells its outcome in one call: it stands (0, or
    // EISCONN once told), it failed (its error, taken from the socket), or it goes on.
    const int result = Connect(fd, peer);
    if (result == 0 || result == -EISCONN) return 0;
    if (result == -EINPROGRESS || result == -EINTR) return -EALREADY;
    return result;
}

long Send(int fd, const char* buffer, long length, int flags) {
    int unknown = 0;
    const int system = SystemFlags(flags, &unknown) | MSG_NOSIGNAL;
    if (unknown != 0) return -EOPNOTSUPP;
    return Retried([&] { return ::send(fd, buffer, static_cast<size_t>(length), system); });
}

long Receive(int fd, char* buffer, long length, int flags) {
    int unknown = 0;
    const int system = SystemFlags(flags, &unknown);
    if (unknown != 0) return -EOPNOTSUPP;
    return Retried([&] { return ::recv(fd, buffer, static_cast<size_t>(length), system); });
}

int Shutdown(int fd, int how) {
    const int system = how == 0 ? SHUT_RD : how == 1 ? SHUT_WR : SHUT_RDWR;
    return Answer(::shutdown(fd, system));
}

int Peek(int fd) {
    char first;
    const long result = ::recv(fd, &first, 1, MSG_PEEK | MSG_DONTWAIT);
    if (result > 0) return 1;
    if (result == 0) return 0;
    return errno == EWOULDBLOCK ? -EAGAIN : -errno;
}

bool ParseDottedAddress(const char* text, std::uint32_t* address) {
    in_addr parsed{};
    if (text == nullptr || ::inet_aton(text, &parsed) == 0) return false;
    *address = parsed.s_addr;
    return true;
}

}  // namespace platform::net
