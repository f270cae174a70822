// The socket library's observer: none unless a test installs one.
#include "platform/sockets/detail/observer.h"

namespace {

constinit platform::testing::SocketObserver* installed = nullptr;

}  // namespace

void platform::testing::SetSocketObserver(SocketObserver* observer) {
    installed = observer;
}

platform::testing::SocketObserver* platform::sockets::ObserverInUse() {
    return installed;
}
