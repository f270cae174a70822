// The bell: rung on the display, and counted so that a test can hear it.
#include "platform/system/beep.h"

#include <QApplication>

#include "platform/system/testing.h"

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
