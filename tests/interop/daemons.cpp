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

bool portAnswers(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected =
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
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
        if (portAnswers(13) && portAnswers(37) && portAnswers(17) && portAnswers(11) &&
            portAnswers(79) && portAnswers(23))
            return;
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
