// The bell: rung on the display, and counted so that a test can hear it.
#include <QApplication>

#include "platform/windows/testing.h"
#include "platform/windows/window_system.h"

namespace {

int& beepsRung() {
    static int count = 0;
    return count;
}

}  // namespace

BOOL MessageBeep(UINT) {
    ++beepsRung();
    QApplication::beep();
    return TRUE;
}

int platform::testing::BeepCount() {
    return beepsRung();
}
