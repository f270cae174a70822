// A Time probe as a plain blocking program writes it.
#include "bare_client.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/system/clock.h"

namespace bench {
namespace {

constexpr std::uint32_t SECONDS_1900_TO_1970 = 2208988800u;
// The zone the dialog's field holds by default, the one the program puts in TZ.
constexpr const char* ZONE = "PST8PST";

// Connects a socket to one address; -1 when it would not.
int ConnectTo(const sockaddr* address, socklen_t length) {
    const int fd = ::socket(address->sa_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, address, length) == 0) return fd;
    ::close(fd);
    return -1;
}

int Connect(const char* host, std::uint16_t port) {
    sockaddr_in dotted{};
    dotted.sin_family = AF_INET;
    dotted.sin_port = htons(port);
    if (::inet_pton(AF_INET, host, &dotted.sin_addr) == 1)
        return ConnectTo(reinterpret_cast<sockaddr*>(&dotted), sizeof dotted);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    char portText[8];
    std::snprintf(portText, sizeof portText, "%u", port);
    if (::getaddrinfo(host, portText, &hints, &found) != 0) return -1;
    int fd = -1;
    for (const addrinfo* entry = found; entry != nullptr && fd < 0; entry = entry->ai_next)
        fd = ConnectTo(entry->ai_addr, entry->ai_addrlen);
    ::freeaddrinfo(found);
    return fd;
}

// TZ as the program's zone field has it, set only when it differs from what it holds, as any
// client that reads its zone once does; the C library reads it anew then.
void UseZone(const char* zone) {
    const char* now = std::getenv("TZ");
    if (now != nullptr && std::strcmp(now, zone) == 0) return;
    ::setenv("TZ", zone, 1);
    ::tzset();
}

}  // namespace

std::string BareTimeProbe(const char* host, std::uint16_t port) {
    const int fd = Connect(host, port);
    if (fd < 0) return {};
    unsigned char reply[4];
    long got = 0;
    while (got < 4) {
        const long n = ::recv(fd, reply + got, sizeof reply - static_cast<std::size_t>(got), 0);
        if (n <= 0) break;
        got += n;
    }
    ::close(fd);
    if (got != 4) return {};
    const std::uint32_t value = (std::uint32_t{reply[0]} << 24) | (std::uint32_t{reply[1]} << 16) |
                                (std::uint32_t{reply[2]} << 8) | reply[3];
    UseZone(ZONE);
    const std::time_t t = static_cast<std::time_t>(value - SECONDS_1900_TO_1970);
    // The plain call a bare client makes: the clock set, or why not (a process without the
    // right is refused; it asks no one else). Through the clock seam, so that in the suite the
    // recorder answers and no clock is touched.
    const int clockError = SetClockDirectly(t);
    std::tm local{};
    ::localtime_r(&t, &local);
    char date[40];
    std::strftime(date, sizeof date, "%a %b %d %H:%M:%S %Y %Z", &local);
    char text[160];
    if (clockError == 0) {
        std::snprintf(text, sizeof text, "Time from %s: %s", host, date);
    } else {
        std::snprintf(text, sizeof text, "Time from %s: %s\r\nClock not set: %s", host, date,
                      std::strerror(clockError));
    }
    return text;
}

}  // namespace bench
