// The table of sockets by handle.
#include "platform/sockets/socket_table.h"

#include <QSocketNotifier>
#include <map>

namespace platform::sockets {
namespace {

// Handles fit in the low word of a notice's wParam, and 0 is never one.
constexpr unsigned int LAST_HANDLE = 0xFFFF;

struct Table {
    std::map<unsigned int, std::unique_ptr<Socket>> sockets;
    unsigned int lastHandle = 0;
};

Table& table() {
    static Table instance;
    return instance;
}

}  // namespace

Socket::Socket() = default;
Socket::~Socket() = default;

Socket* Add(int fd) {
    Table& all = table();
    if (all.sockets.size() >= static_cast<std::size_t>(MAX_SOCKETS)) return nullptr;
    unsigned int handle = all.lastHandle;
    do {
        handle = handle >= LAST_HANDLE ? 1 : handle + 1;
    } while (all.sockets.count(handle) != 0);
    all.lastHandle = handle;
    auto socket = std::make_unique<Socket>();
    socket->handle = handle;
    socket->fd = fd;
    Socket* added = socket.get();
    all.sockets.emplace(handle, std::move(socket));
    return added;
}

Socket* Find(unsigned int handle) {
    auto found = table().sockets.find(handle);
    return found == table().sockets.end() ? nullptr : found->second.get();
}

int Remove(unsigned int handle) {
    auto found = table().sockets.find(handle);
    if (found == table().sockets.end()) return -1;
    const int fd = found->second->fd;
    table().sockets.erase(found);
    return fd;
}

}  // namespace platform::sockets
