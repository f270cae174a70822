// A window brought back on the screen and made active, as when the person clicks a
// notification of the program.
#include "platform/notify/detail/bring_back.h"

#include <QWidget>

#include "platform/windows/window_registry.h"
#include "platform/windows/window_system.h"

namespace platform::notify {

void BringBack(HWND window) {
    WindowObject* object = FindWindowObject(window);
    QWidget* widget = object != nullptr ? object->widget() : nullptr;
    if (widget == nullptr) return;
    // Restored as the program restores it.
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    widget->raise();
    widget->activateWindow();
}

}  // namespace platform::notify
