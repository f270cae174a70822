// Edges of the control pack's raised and recessed surfaces.
#include "platform/dialogs/pack_look.h"

#include <QPainter>
#include <QPalette>
#include <QString>

namespace platform {

void DrawPackEdge(QPainter& painter, const QRect& rect, bool raised) {
    const QColor& topLeft = raised ? packWhite : packDarkGray;
    const QColor& bottomRight = raised ? packDarkGray : packWhite;
    // Each line fills its own row or column of pixels. A pen's line is centred on the pixel's
    // edge instead, so at a display scale above 1 it spills half into the row beside it, where
    // a control lying there paints it over.
    painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), topLeft);
    painter.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), topLeft);
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), bottomRight);
    painter.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), bottomRight);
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

void DrawPackFocusMark(QPainter& painter, const QRect& area, int flags, const QString& text,
                       const QRect& bounds) {
    if (text.isEmpty()) return;
    const QRect mark = painter.boundingRect(area, flags, text).adjusted(-1, 0, 1, 0) & bounds;
    // Dots from the top left corner on, so that neighbours along every side alternate.
    const auto dot = [&](int x, int y) {
        if ((x - mark.left() + y - mark.top()) % 2 == 0) painter.fillRect(x, y, 1, 1, Qt::black);
    };
    for (int x = mark.left(); x <= mark.right(); ++x) {
        dot(x, mark.top());
        dot(x, mark.bottom());
    }
    for (int y = mark.top() + 1; y < mark.bottom(); ++y) {
        dot(mark.left(), y);
        dot(mark.right(), y);
    }
}

void SetPackDisabledColours(QPalette& palette) {
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
        palette.setColor(QPalette::Disabled, role, packDarkGray);
    }
    palette.setColor(QPalette::Disabled, QPalette::Light, packWhite);
}

}  // namespace platform
