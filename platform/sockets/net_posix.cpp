// TCP over IPv4 on file descriptors: the POSIX calls behind the socket library. No signal is
// ever raised by a send to a closed peer, and no descriptor outlives a failed step.
#include "platform/sockets/detail/net_posix.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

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

int OpenStreamSocket() {
    return Answer(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
}

int CloseDescriptor(int fd) {
    // On Linux the descriptor is gone even when close reports EINTR; never close it twice.
    const int result = ::close(fd);
    return result < 0 && errno != EINTR ? -errno : 0;
}

namespace {

int Connect(int fd, std::uint32_t address, std::uint16_t port) {
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = port;
    peer.sin_addr.s_addr = address;
    return ::connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) < 0 ? -errno : 0;
}

}  // namespace

int StartConnect(int fd, std::uint32_t address, std::uint16_t port) {
    const int result = Connect(fd, address, port);
    // An interrupted connect goes on in the background, exactly as one in progress.
    return result == -EINTR ? -EINPROGRESS : result;
}

int ConnectOutcome(int fd, std::uint32_t address, std::uint16_t port) {
    // Asked again, a connection under way tells its outcome in one call: it stands (0, or
    // EISCONN once told), it failed (its error, taken from the socket), or it goes on.
    const int result = Connect(fd, address, port);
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
