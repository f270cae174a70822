// The bells rung, counted from the start of the program by the observer this file installs.
#include "platform/system/testing/hooks.h"
#include "platform/windows/testing/installed_observer.h"

namespace platform::testing {
namespace {

struct Bells final : InstalledObserver<BellObserver, SetBellObserver> {
    void Rung() override { ++count; }

    int count = 0;
};

Bells bells;

}  // namespace

int BeepCount() {
    return bells.count;
}

}  // namespace platform::testing
