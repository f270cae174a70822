// Starts and stops an inetd of the test's own.
#include "daemons.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

constexpr const char* inetdPath = "/usr/sbin/inetd";

bool portAnswers(int port, bool onIPv6) {
    const int fd = ::socket(onIPv6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in ipv4{};
    ipv4.sin_family = AF_INET;
    ipv4.sin_port = htons(static_cast<uint16_t>(port));
    ipv4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sockaddr_in6 ipv6{};
    ipv6.sin6_family = AF_INET6;
    ipv6.sin6_port = htons(static_cast<uint16_t>(port));
    ipv6.sin6_addr = in6addr_loopback;
    const bool connected =
        onIPv6 ? ::connect(fd, reinterpret_cast<sockaddr*>(&ipv6), sizeof ipv6) == 0
               : ::connect(fd, reinterpret_cast<sockaddr*>(&ipv4), sizeof ipv4) == 0;
    ::close(fd);
    return connected;
}

// Every service's port answers on both loopback addresses.
bool allPortsAnswer() {
    for (const bool onIPv6 : {false, true}) {
        for (const int port : {13, 37, 17, 11, 79, 23})
            if (!portAnswers(port, onIPv6)) return false;
    }
    return true;
}

}  // namespace

bool ClassicDaemons::canRunFingerDaemon() {
    // The finger daemon drops to nobody (65534); it fails where that id is not mapped.
    std::ifstream map("/proc/self/uid_map");
    long inside = 0, outside = 0, count = 0;
    while (map >> inside >> outside >> count) {
        if (inside <= 65534 && 65534 < inside + count) return true;
    }
    return false;
}

ClassicDaemons::ClassicDaemons() {
    if (::access(inetdPath, X_OK) != 0) {
        problem_ = "inetd is not installed (Debian package openbsd-inetd)";
        return;
    }
    char pattern[] = "/tmp/wendle-inetd.XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        problem_ = "no temporary directory";
        return;
    }
    directory_ = pattern;
    const std::string configuration = WENDLE_SOURCE_DIR "/scripts/classic-services.conf";
    const std::string log = directory_ + "/inetd.log";
    pid_ = ::fork();
    if (pid_ == 0) {
        // The daemons end with the test, even one that crashes.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (std::freopen(log.c_str(), "w", stdout) == nullptr ||
            std::freopen(log.c_str(), "a", stderr) == nullptr)
            std::_Exit(126);
        // inetd writes its pid file in /run: a mount namespace of its own gives it the test's
        // folder there, so that nothing reaches the machine's /run, even as namespace root.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(directory_.c_str(), "/run", nullptr, MS_BIND, nullptr) != 0) {
            std::perror("inetd's own /run");
            std::_Exit(126);
        }
        ::execl(inetdPath, "inetd", "-d", configuration.c_str(), static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (allPortsAnswer()) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    problem_ = "inetd did not open its ports; see " + log;
}

ClassicDaemons::~ClassicDaemons() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    if (!directory_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }
}
