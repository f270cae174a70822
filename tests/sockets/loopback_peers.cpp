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
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace sockettest {
namespace {

sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

Descriptor ListenOnLoopback(int backlog, std::uint16_t* port) {
    Descriptor fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address = Loopback(0);
    if (!fd.valid() ||
        ::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd.get(), backlog) != 0) {
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    socklen_t length = sizeof address;
    ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&address), &length);
    *port = ntohs(address.sin_port);
    return fd;
}

bool WaitFor(int fd, short events, int milliseconds) {
    pollfd watched{fd, events, 0};
    return ::poll(&watched, 1, milliseconds) > 0;
}

}  // namespace

Descriptor::~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

bool ServerEnd::write(const std::string& bytes) {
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
        if (got <= 0) return total;
        total += got;
    }
}

bool ServerEnd::readToEnd(std::string* bytes, int maxMilliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMilliseconds);
    char buffer[4096];
    while (std::chrono::steady_clock::now() < end) {
        if (!WaitFor(fd_.get(), POLLIN, 50)) continue;
        const ssize_t got = ::recv(fd_.get(), buffer, sizeof buffer, 0);
        if (got == 0) return true;
        if (got < 0) return false;
        bytes->append(buffer, static_cast<std::size_t>(got));
    }
    return false;
}

Listener::Listener(int backlog) : fd_(ListenOnLoopback(backlog, &port_)) {}

ServerEnd Listener::accept(int maxMilliseconds) {
    if (!WaitFor(fd_.get(), POLLIN, maxMilliseconds)) return ServerEnd(Descriptor());
    return ServerEnd(Descriptor(::accept4(fd_.get(), nullptr, nullptr, SOCK_CLOEXEC)));
}

HangingListener::HangingListener() : fd_(ListenOnLoopback(0, &port_)) {
    // Connect until one connection no longer completes: the queue is full from then on.
    const sockaddr_in address = Loopback(port_);
    for (int attempt = 0; attempt < 16; ++attempt) {
        Descriptor client(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        ::connect(client.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
        const bool completed = WaitFor(client.get(), POLLOUT, 300);
        queued_.push_back(std::move(client));
        if (!completed) return;
    }
    throw std::runtime_error("the listener's queue never filled");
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

int OpenDescriptorCount() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

bool InPrivateUserNamespace() {
    std::ifstream map("/proc/self/uid_map");
    long inside = -1, outside = -1, count = -1;
    map >> inside >> outside >> count;
    return map && !(inside == 0 && outside == 0 && count == 4294967295L);
}

}  // namespace sockettest
