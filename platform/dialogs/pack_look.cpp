// Edges of the control pack's raised and recessed surfaces.
#include "platform/dialogs/pack_look.h"

#include <QPainter>
#include <QPalette>
#include <QString>

namespace platform {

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

void DrawPackText(QPainter& painter, const QRect& rect, int flags, const QString& text,
                  bool enabled) {
    if (!enabled) {
        painter.setPen(packWhite);
        painter.drawText(rect.translated(1, 1), flags, text);
    }
    painter.setPen(enabled ? QColor(Qt::black) : packDarkGray);
    painter.drawText(rect, flags, text);
}

void SetPackDisabledColours(QPalette& palette) {
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
        palette.setColor(QPalette::Disabled, role, packDarkGray);
    }
    palette.setColor(QPalette::Disabled, QPalette::Light, packWhite);
}

}  // namespace platform
