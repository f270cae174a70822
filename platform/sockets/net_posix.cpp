// TCP over IPv4 on file descriptors: the POSIX calls behind the socket library. No signal is
// ever raised by a send to a closed peer, and no descriptor outlives a failed step.
#include "platform/sockets/net_posix.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace platform::net {
namespace {

int Answer(int result) {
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
    return Answer(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
}

int CloseDescriptor(int fd) {
    // On Linux the descriptor is gone even when close reports EINTR; never close it twice.
    const int result = ::close(fd);
    return result < 0 && errno != EINTR ? -errno : 0;
}

int SetNonBlocking(int fd, bool nonBlocking) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) return -errno;
    const int wanted = nonBlocking ? flags | O_NONBLOCK : flags & ~O_NONBLOCK;
    if (wanted == flags) return 0;
    return Answer(::fcntl(fd, F_SETFL, wanted));
}

int StartConnect(int fd, std::uint32_t address, std::uint16_t port) {
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = port;
    peer.sin_addr.s_addr = address;
    const int result = ::connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
    // An interrupted connect goes on in the background, exactly as one in progress.
    if (result < 0 && errno == EINTR) return -EINPROGRESS;
    return Answer(result);
}

int ConnectOutcome(int fd) {
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) < 0) return -errno;
    if (error != 0) return -error;
    // Writable without a pending error can also mean the attempt never finished; the peer's
    // name tells a standing connection from one that is not there.
    sockaddr_in peer{};
    socklen_t peerLength = sizeof peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) < 0) return -errno;
    return 0;
}

long Send(int fd, const char* buffer, long length, int flags) {
    int unknown = 0;
    const int system = SystemFlags(flags, &unknown) | MSG_NOSIGNAL;
    if (unknown != 0) return -EOPNOTSUPP;
    long result;
    do {
        result = ::send(fd, buffer, static_cast<size_t>(length), system);
    } while (result < 0 && errno == EINTR);
    return result < 0 ? -errno : result;
}

long Receive(int fd, char* buffer, long length, int flags) {
    int unknown = 0;
    const int system = SystemFlags(flags, &unknown);
    if (unknown != 0) return -EOPNOTSUPP;
    long result;
    do {
        result = ::recv(fd, buffer, static_cast<size_t>(length), system);
    } while (result < 0 && errno == EINTR);
    return result < 0 ? -errno : result;
}

int Shutdown(int fd, int how) {
    const int system = how == 0 ? SHUT_RD : how == 1 ? SHUT_WR : SHUT_RDWR;
    return Answer(::shutdown(fd, system));
}

int Peek(int fd) {
    // Looking must not take a pending error away from the receive that is to report it, so
    // only poll and the count of bytes waiting are asked.
    pollfd watched{fd, POLLIN | POLLRDHUP, 0};
    if (::poll(&watched, 1, 0) < 0) return -errno;
    int waiting = 0;
    if (::ioctl(fd, FIONREAD, &waiting) == 0 && waiting > 0) return 1;
    if (watched.revents & POLLERR) return -ECONNRESET;
    if (watched.revents & (POLLIN | POLLHUP | POLLRDHUP)) return 0;
    return -EAGAIN;
}

bool ParseDottedAddress(const char* text, std::uint32_t* address) {
    in_addr parsed{};
    if (text == nullptr || ::inet_aton(text, &parsed) == 0) return false;
    *address = parsed.s_addr;
    return true;
}

}  // namespace platform::net
