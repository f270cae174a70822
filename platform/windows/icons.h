// The program's icons by handle.
#pragma once

#include "platform/windows/win_types.h"

class QPixmap;

namespace platform {

// The image of a loaded icon, or null.
const QPixmap* FindIconImage(HICON icon);

}  // namespace platform
