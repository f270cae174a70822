// The desktop's notifications stood in for: a fuzz target reaches no bus, and what the program
// would have told the desktop is dropped.
#include "platform/notify/notify.h"

BOOL NotifyDesktop(HWND, const char*, const char*, UINT) {
    return FALSE;
}
