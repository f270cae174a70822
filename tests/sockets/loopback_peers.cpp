// Loopback far ends for the socket library's tests, over the C library's sockets.
#include "loopback_peers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace sockettest {
namespace {

// Takes the port in host byte order; port 0 leaves the choice to the kernel when the address is
// bound.
sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Binds to port 0 and then asks the socket which port it got, handing that back through port in
// host byte order. A failed socket, bind or listen throws, and fd closes whatever was opened on
// the way out.
Descriptor ListenOnLoopback(int backlog, bool onIPv6, std::uint16_t* port) {
    Descriptor fd(::socket(onIPv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in ipv4 = Loopback(0);
    sockaddr_in6 ipv6{};
    ipv6.sin6_family = AF_INET6;
    ipv6.sin6_addr = in6addr_loopback;
    // Points at the structure of the chosen family, which getsockname later overwrites, so the
    // port is read from that same structure.
    auto* address =
        onIPv6 ? reinterpret_cast<sockaddr*>(&ipv6) : reinterpret_cast<sockaddr*>(&ipv4);
    socklen_t length = onIPv6 ? sizeof ipv6 : sizeof ipv4;
    if (!fd.valid() || ::bind(fd.get(), address, length) != 0 || ::listen(fd.get(), backlog) != 0) {
        throw std::runtime_error(onIPv6 ? "cannot listen on ::1" : "cannot listen on 127.0.0.1");
    }
    ::getsockname(fd.get(), address, &length);
    *port = ntohs(onIPv6 ? ipv6.sin6_port : ipv4.sin_port);
    return fd;
}

// True also when poll reports a hang-up or an error rather than the event asked for, so the call
// that follows must still check its result. A time-out and a failed poll both give false.
bool WaitFor(int fd, short events, int milliseconds) {
    pollfd watched{fd, events, 0};
    return ::poll(&watched, 1, milliseconds) > 0;
}

}  // namespace

Descriptor::~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    // Without this check a self-move would close the descriptor and then lose it.
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

bool ServerEnd::write(const std::string& bytes) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
    // would end the test process. A partial send counts as failure.
    return ::send(fd_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(bytes.size());
}

void ServerEnd::shutdownWrite() {
    ::shutdown(fd_.get(), SHUT_WR);
}

long ServerEnd::drain() {
    long total = 0;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::recv(fd_.get(), buffer, sizeof buffer, MSG_DONTWAIT);
        // Nothing waiting, the end of data and an error all stop the count alike.
        if (got <= 0) return total;
        total += got;
    }
}

bool ServerEnd::readToEnd(std::string* bytes, int maxMilliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMilliseconds);
    char buffer[4096];
    while (std::chrono::steady_clock::now() < end) {
        // Waits in slices of at most 50 ms so that the deadline is checked again between them;
        // bytes received before a time-out or reset stay appended.
        if (!WaitFor(fd_.get(), POLLIN, 50)) continue;
        const ssize_t got = ::recv(fd_.get(), buffer, sizeof buffer, 0);
        if (got == 0) return true;
        if (got < 0) return false;
        bytes->append(buffer, static_cast<std::size_t>(got));
    }
    return false;
}

// Making fd_ writes port_, whose own initializer must already have run or it would reset the port
// to 0.
Listener::Listener(int backlog, bool onIPv6) : fd_(ListenOnLoopback(backlog, onIPv6, &port_)) {}

ServerEnd Listener::accept(int maxMilliseconds) {
    if (!WaitFor(fd_.get(), POLLIN, maxMilliseconds)) return ServerEnd(Descriptor());
    return ServerEnd(Descriptor(::accept4(fd_.get(), nullptr, nullptr, SOCK_CLOEXEC)));
}

std::uint16_t RefusingPort() {
    std::uint16_t port = 0;
    Descriptor fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address = Loopback(0);
    ::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    // Released again at once: nothing listens there, and nothing in this namespace takes it.
    return port;
}

std::string AddressText(bool isIPv6, const void* bytes) {
    char text[INET6_ADDRSTRLEN] = {};
    ::inet_ntop(isIPv6 ? AF_INET6 : AF_INET, bytes, text, sizeof text);
    return text;
}

}  // namespace sockettest
