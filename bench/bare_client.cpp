// A Time probe as a plain blocking program writes it.
#include "bare_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/system/clock.h"

namespace bench {

std::string BareTimeProbe(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return {};
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    peer.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    unsigned char reply[4];
    long got = 0;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer) == 0) {
        while (got < 4) {
            const long n = ::recv(fd, reply + got, sizeof reply - static_cast<std::size_t>(got), 0);
            if (n <= 0) break;
            got += n;
        }
    }
    ::close(fd);
    if (got != 4) return {};
    const std::uint32_t value = (std::uint32_t{reply[0]} << 24) | (std::uint32_t{reply[1]} << 16) |
                                (std::uint32_t{reply[2]} << 8) | reply[3];
    // The zone the dialog's field holds, set for every reply as the program sets it; the C
    // library reads it without looking for a zone file again (no tzset), as the program reads
    // its zone with no file. Then the clock, which only a process with the right may set.
    ::setenv("TZ", "PST8PST", 1);
    const std::time_t t = static_cast<std::time_t>(value - 2208988800u);
    const int clockError = SetComputerClock(t, 0, 0);
    std::tm local{};
    ::localtime_r(&t, &local);
    char date[40];
    std::strftime(date, sizeof date, "%a %b %d %H:%M:%S %Y %Z", &local);
    char text[160];
    if (clockError == 0) {
        std::snprintf(text, sizeof text, "Time from 127.0.0.1: %s", date);
    } else {
        std::snprintf(text, sizeof text, "Time from 127.0.0.1: %s\r\nClock not set: %s", date,
                      std::strerror(clockError));
    }
    return text;
}

}  // namespace bench
