// The dialog manager's observer: none unless a test installs one.
#include "platform/dialogs/detail/observer.h"

namespace {

constinit platform::testing::DialogObserver* installed = nullptr;

}  // namespace

void platform::testing::SetDialogObserver(DialogObserver* observer) {
    installed = observer;
}

platform::testing::DialogObserver* platform::DialogObserverInUse() {
    return installed;
}
