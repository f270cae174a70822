// Bringing a window back to the person: what a notification's default action does.
#pragma once

#include "platform/windows/win_types.h"

namespace platform::notify {

// Restores the window if it is minimised, raises it over the others and makes it the active
// window. A window that no longer exists is left alone.
void BringBack(HWND window);

}  // namespace platform::notify
