// The far ends that the socket library's tests talk to, on 127.0.0.1 and ::1. They use the C
// library's sockets, so this header carries plain types only and can stand beside the library's
// own.
#pragma once

#include <cstdint>
#include <string>

namespace sockettest {

// A descriptor that closes itself.
class Descriptor {
   public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor();
    Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Descriptor& operator=(Descriptor&& other) noexcept;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

   private:
    int fd_;
};

// The server side of one accepted connection.
class ServerEnd {
   public:
    explicit ServerEnd(Descriptor fd) : fd_(std::move(fd)) {}
    bool valid() const { return fd_.valid(); }
    bool write(const std::string& bytes);
    void shutdownWrite();
    // Takes every byte waiting now, without waiting; counts them.
    long drain();
    // Reads until the peer ends its data or the time is up; false on a reset or time-out.
    bool readToEnd(std::string* bytes, int maxMilliseconds = 3000);

   private:
    Descriptor fd_;
};

// A listener on an ephemeral port of 127.0.0.1, or of ::1.
class Listener {
   public:
    explicit Listener(int backlog = 16, bool onIPv6 = false);
    std::uint16_t port() const { return port_; }  // host byte order
    // The next connection, waited for up to the given time; invalid when none came.
    ServerEnd accept(int maxMilliseconds = 3000);

   private:
    std::uint16_t port_ = 0;  // before fd_, which is made with it
    Descriptor fd_;
};

// A port of 127.0.0.1 on which nothing listens: connects there are refused.
std::uint16_t RefusingPort();

// An address in the C library's text form: 4 bytes of IPv4 or 16 of IPv6, network byte order.
std::string AddressText(bool isIPv6, const void* bytes);

}  // namespace sockettest
