// The bell.
#pragma once

#include "platform/windows/win_types.h"

// Rings the display's bell; the type (MB_OK, MB_ICONEXCLAMATION...) is not told apart.
BOOL MessageBeep(UINT type);
