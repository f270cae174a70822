// The control pack's 3-D look: light gray faces with white and dark gray edges.
#pragma once

#include <QColor>
#include <QRect>

class QPainter;

namespace platform {

inline const QColor packLightGray(192, 192, 192);
inline const QColor packDarkGray(128, 128, 128);
inline const QColor packWhite(255, 255, 255);

// A one-pixel edge: raised is lit from the top left, recessed the other way round.
void DrawPackEdge(QPainter& painter, const QRect& rect, bool raised);

}  // namespace platform
