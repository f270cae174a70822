// The table of sockets by handle.
#include "platform/sockets/detail/socket_table.h"

#include "platform/sockets/detail/socket_watch.h"
#include "platform/windows/handle_table.h"

namespace platform::sockets {
namespace {

// Handles fit in the low word of a notice's wParam, and 0 is never one.
HandleTable<std::unique_ptr<Socket>>& table() {
    static HandleTable<std::unique_ptr<Socket>> sockets;
    return sockets;
}

}  // namespace

Socket::Socket() = default;
Socket::~Socket() = default;

Socket* Add(int fd) {
    if (table().size() >= static_cast<std::size_t>(MAX_SOCKETS)) return nullptr;
    auto socket = std::make_unique<Socket>();
    Socket* added = socket.get();
    added->handle = table().add(std::move(socket));
    added->fd = fd;
    return added;
}

Socket* Find(unsigned int handle) {
    if (handle == 0 || handle > 0xFFFF) return nullptr;
    std::unique_ptr<Socket>* found = table().find(static_cast<std::uint16_t>(handle));
    return found == nullptr ? nullptr : found->get();
}

int Remove(unsigned int handle) {
    Socket* socket = Find(handle);
    if (socket == nullptr) return -1;
    const int fd = socket->fd;
    watch::Forget(fd);
    table().remove(static_cast<std::uint16_t>(handle));
    return fd;
}

}  // namespace platform::sockets
