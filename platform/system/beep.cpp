// The bell: rung on the display, and told to whoever a test set to hear it.
#include "platform/system/beep.h"

#include <QApplication>

#include "platform/system/seams.h"

namespace {

constinit platform::testing::BellObserver* listener = nullptr;

}  // namespace

BOOL MessageBeep(UINT) {
    if (listener != nullptr) listener->Rung();
    QApplication::beep();
    return TRUE;
}

void platform::testing::SetBellObserver(BellObserver* observer) {
    listener = observer;
}
