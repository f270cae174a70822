// Where the help window opens: on the dialog's screen, whole, and beside the dialog where there
// is room for it, in the screen's own pixels at any display scale.
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

namespace platform {

// The help window's place (its inside, without the frame) on a screen whose free part is
// `screen`, for a dialog whose frame is `dialog`: `wanted` as large as the screen lets it be,
// with `frame` the window manager's frame around a window.
QRect HelpWindowPlace(const QRect& screen, const QRect& dialog, const QSize& wanted,
                      const QMargins& frame);

}  // namespace platform
