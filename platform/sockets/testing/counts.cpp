// The socket library's work, counted from the start of the program by the observer this file
// installs.
#include "platform/sockets/testing/hooks.h"
#include "platform/windows/testing/installed_observer.h"

namespace platform::testing {
namespace {

struct Counts final : InstalledObserver<SocketObserver, SetSocketObserver> {
    void LookupStarted() override { ++lookups; }
    void Received(long bytes) override { receivedBytes += bytes; }

    int lookups = 0;
    long long receivedBytes = 0;
};

Counts counts;

}  // namespace

int LookupCount() {
    return counts.lookups;
}

long long ReceivedByteCount() {
    return counts.receivedBytes;
}

}  // namespace platform::testing
