// The frame a window manager puts around a top-level window (title bar and borders), known
// even before the window is first shown, when the window manager can tell it.
#pragma once

#include <QMargins>

class QWidget;

namespace platform {

// How far the frame reaches beyond the window's client area on each side. A shown window
// has the frame its window manager gave it. One not shown yet has none so far: an X11 window
// manager frames a window only when it maps it, so the window manager is asked what frame it
// will give (the extended window manager hints' frame extents request). No answer within a
// moment, no window manager, or a platform without frames (offscreen): no margins.
QMargins FrameExtents(QWidget& window);

}  // namespace platform
