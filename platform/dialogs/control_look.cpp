// Edges of the control pack's raised and recessed surfaces.
#include "platform/dialogs/control_look.h"

#include <QPainter>
#include <QPalette>
#include <QString>

namespace platform {

void DrawEdge(QPainter& painter, const QRect& rect, bool raised) {
    const QColor& topLeft = raised ? highlightWhite : shadowGray;
    const QColor& bottomRight = raised ? shadowGray : highlightWhite;
    // Each line fills its own row or column of pixels. A pen's line is centred on the pixel's
    // edge instead, so at a display scale above 1 it spills half into the row beside it, where
    // a control lying there paints it over.
    painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), topLeft);
    painter.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), topLeft);
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), bottomRight);
    painter.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), bottomRight);
}

void DrawControlText(QPainter& painter, const QRect& rect, int flags, const QString& text,
                     bool enabled) {
    if (!enabled) {
        painter.setPen(highlightWhite);
        painter.drawText(rect.translated(1, 1), flags, text);
    }
    painter.setPen(enabled ? QColor(Qt::black) : shadowGray);
    painter.drawText(rect, flags, text);
}

void DrawFocusMark(QPainter& painter, const QRect& area, int flags, const QString& text,
                   const QRect& bounds) {
    if (text.isEmpty()) return;
    DrawFocusRectangle(painter,
                       painter.boundingRect(area, flags, text).adjusted(-1, 0, 1, 0) & bounds);
}

void DrawFocusRectangle(QPainter& painter, const QRect& mark) {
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

QPalette DialogPalette(const QColor& face) {
    struct Colours {
        QPalette::ColorRole role;
        QRgb enabled;
        QRgb disabled;
    };
    // The toolkit's light palette, which the dialog was drawn with on a light desktop, the faces
    // apart; disabled texts are the etched look's dark gray over white.
    constexpr Colours light[] = {
        {QPalette::WindowText, 0xff000000, 0xff808080},
        {QPalette::Light, 0xffffffff, 0xffffffff},
        {QPalette::Midlight, 0xffcacaca, 0xffcacaca},
        {QPalette::Dark, 0xff9f9f9f, 0xffbebebe},
        {QPalette::Mid, 0xffb8b8b8, 0xffb8b8b8},
        {QPalette::Text, 0xff000000, 0xff808080},
        {QPalette::BrightText, 0xffffffff, 0xffffffff},
        {QPalette::ButtonText, 0xff000000, 0xff808080},
        {QPalette::Base, 0xffffffff, 0xffefefef},
        {QPalette::Shadow, 0xff767676, 0xffb1b1b1},
        {QPalette::Highlight, 0xff308cc6, 0xff919191},
        {QPalette::HighlightedText, 0xffffffff, 0xffffffff},
        {QPalette::Link, 0xff0000ff, 0xff0000ff},
        {QPalette::LinkVisited, 0xffff00ff, 0xffff00ff},
        {QPalette::AlternateBase, 0xfff7f7f7, 0xfff7f7f7},
        {QPalette::NoRole, 0xff000000, 0xff000000},
        {QPalette::ToolTipBase, 0xffffffdc, 0xffffffdc},
        {QPalette::ToolTipText, 0xff000000, 0xff000000},
        {QPalette::PlaceholderText, 0x80000000, 0x80000000},
    };
    QPalette palette;
    for (const Colours& colours : light) {
        palette.setColor(QPalette::Active, colours.role, QColor::fromRgba(colours.enabled));
        palette.setColor(QPalette::Inactive, colours.role, QColor::fromRgba(colours.enabled));
        palette.setColor(QPalette::Disabled, colours.role, QColor::fromRgba(colours.disabled));
    }
    palette.setColor(QPalette::Window, face);
    palette.setColor(QPalette::Button, face);
    return palette;
}

}  // namespace platform
