// The help window beside the dialog: right of it where it fits, else left of it, at least as
// narrow as a help page still reads; where neither side has room, it stands against the edge
// of the screen with more room, over as little of the dialog as it can.
#include "platform/dialogs/detail/help_place.h"

#include <algorithm>

namespace platform {
namespace {

// Narrower than this a help page no longer reads well: some forty characters a line.
constexpr int narrowest = 300;

}  // namespace

QRect HelpWindowPlace(const QRect& screen, const QRect& dialog, const QSize& wanted,
                      const QMargins& frame) {
    const int frameWidth = frame.left() + frame.right();
    const int frameHeight = frame.top() + frame.bottom();
    QSize size =
        wanted.boundedTo(QSize(screen.width() - frameWidth, screen.height() - frameHeight));
    const int roomRight = screen.right() - dialog.right() - frameWidth;
    const int roomLeft = dialog.left() - screen.left() - frameWidth;
    int left = 0;  // of the frame
    if (roomRight >= std::min(size.width(), narrowest)) {
        size.setWidth(std::min(size.width(), roomRight));
        left = dialog.right() + 1;
    } else if (roomLeft >= std::min(size.width(), narrowest)) {
        size.setWidth(std::min(size.width(), roomLeft));
        left = dialog.left() - size.width() - frameWidth;
    } else if (roomRight >= roomLeft) {
        left = screen.right() + 1 - size.width() - frameWidth;
    } else {
        left = screen.left();
    }
    const int lowest = screen.bottom() + 1 - size.height() - frameHeight;
    const int top = std::clamp(dialog.top(), screen.top(), std::max(screen.top(), lowest));
    return {QPoint(left + frame.left(), top + frame.top()), size};
}

}  // namespace platform
