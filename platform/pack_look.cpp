// Edges of the control pack's raised and recessed surfaces.
#include "platform/pack_look.h"

#include <QPainter>

namespace platform {

// The bottom and right lines come last, so the bottom left and top right corner pixels take their
// colour. All four lines lie inside `rect`, since QRect's corners are its own outermost pixels.
void DrawPackEdge(QPainter& painter, const QRect& rect, bool raised) {
    const QColor& topLeft = raised ? packWhite : packDarkGray;
    const QColor& bottomRight = raised ? packDarkGray : packWhite;
    painter.setPen(topLeft);
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.drawLine(rect.topLeft(), rect.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    painter.drawLine(rect.topRight(), rect.bottomRight());
}

}  // namespace platform
