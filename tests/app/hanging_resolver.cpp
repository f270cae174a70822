// A mount namespace of the test's own, with a resolv.conf bound over the machine's; lookups
// start on new threads of the main thread, which share its view.
#include "hanging_resolver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace apptest {
namespace {

// Makes name lookups wait by giving the resolver a name server that is a bound UDP socket nobody
// reads. The constructor writes the configuration, binds the socket, then swaps the process's view
// of resolv.conf. The first step to fail records its reason in error_ and skips the rest, and
// ready() is true only when none did.
constexpr int DNS_PORT = 53;

std::string Why(const char* step) {
    return std::string(step) + ": " + std::strerror(errno);
}

}  // namespace

HangingResolver::HangingResolver() {
    char name[] = "/tmp/wendle-resolv.XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0) {
        error_ = Why("mkstemp");
        return;
    }
    ::close(fd);
    file_ = name;
    // The temporary stream closes at the end of this statement, so the text is on file before the
    // mount. One 30-second attempt outlasts the tests' 3000 ms rescue.
    std::ofstream(file_) << "nameserver 127.0.0.1\noptions timeout:30 attempts:1\n";

    // Being bound is enough: queries queue unread, whereas a closed port would refuse them and end
    // the lookup at once.
    server_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(DNS_PORT);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Mounts turn private before the bind mount, which could otherwise propagate out of the new
    // namespace.
    if (server_ < 0 ||
        ::bind(server_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        error_ = Why("bind 127.0.0.1:53");
    } else if (::unshare(CLONE_NEWNS) != 0) {
        error_ = Why("unshare");
    } else if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        error_ = Why("mount --make-rprivate /");
    } else if (::mount(file_.c_str(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0) {
        error_ = Why("mount --bind resolv.conf");
    }
}

// Unlinking removes only the name; the bind mount keeps the file's contents.
HangingResolver::~HangingResolver() {
    if (server_ >= 0) ::close(server_);
    if (!file_.empty()) ::unlink(file_.c_str());
}

}  // namespace apptest
