// The static text draws itself: a QLabel for what assistive technology reads, but painted
// here, as plain text only, so that a server's reply can never turn into markup.
#include "platform/static_control.h"

#include <QAccessible>
#include <QLabel>
#include <QPainter>
#include <QTextLayout>

#include "platform/device_context.h"
#include "platform/text_display.h"
#include "platform/window_system.h"

namespace platform {
namespace {

// Shows a static text in a dialog: StaticControl splits its text into lines and hands them to the
// StaticText it creates, which keeps them for painting and gives QLabel a joined copy. Each paint
// first asks the dialog for the colour, then lays the lines out from the top, wrapping them at the
// widget's width.
Qt::Alignment StaticAlignment(WORD style) {
    switch (style & 0x0F) {
        case SS_CENTER:
            return Qt::AlignHCenter;
        case SS_RIGHT:
            return Qt::AlignRight;
        default:
            return Qt::AlignLeft;
    }
}

class StaticText : public QLabel {
   public:
    StaticText(HWND dialog, HWND control, Qt::Alignment alignment, QWidget* parent)
        : QLabel(parent), dialog_(dialog), control_(control), alignment_(alignment) {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setAlignment(alignment | Qt::AlignTop);
    }

    void setLines(const QStringList& lines) {
        lines_ = lines;
        setText(lines.join(u'\n'));
        QAccessibleEvent nameChanged(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&nameChanged);
        update();
    }

   protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const COLORREF colour = askColour(painter);
        painter.setClipRect(rect());
        painter.setPen(QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
        drawLines(painter);
    }

   private:
    // The dialog's handler sets the text colour on a device context opened over this painter, so
    // the colour is read after SendMessage returns and before the context is closed. Black stands
    // in when the context is not found.
    COLORREF askColour(QPainter& painter) {
        const HDC dc = OpenDeviceContext(&painter, rect());
        SendMessage(dialog_, WM_CTLCOLOR, dc, MAKELONG(control_, CTLCOLOR_STATIC));
        const DeviceContext* context = FindDeviceContext(dc);
        const COLORREF colour = context != nullptr ? context->textColour : RGB(0, 0, 0);
        CloseDeviceContext(dc);
        if (ControlWindow* control = FindControlWindow(control_)) {
            control->lastTextColour = colour;
        }
        return colour;
    }

    // Each string starts on a new row and may wrap onto more. With rows 15 high, a string that
    // wraps once moves y from 0 to 30; an empty one still takes 15.
    void drawLines(QPainter& painter) {
        QTextOption option(alignment_);
        option.setWrapMode(QTextOption::WordWrap);
        const QFontMetrics metrics(font());
        qreal y = 0;
        for (const QString& line : lines_) {
            if (y >= height()) break;
            QTextLayout layout(line, font());
            layout.setTextOption(option);
            layout.beginLayout();
            qreal lineTop = y;
            for (QTextLine textLine = layout.createLine(); textLine.isValid();
                 textLine = layout.createLine()) {
                // The width decides how much text this row takes, so it is set before the next
                // createLine.
                textLine.setLineWidth(width());
                // Relative to the layout's origin: draw adds y back.
                textLine.setPosition(QPointF(0, lineTop - y));
                lineTop += metrics.height();
            }
            layout.endLayout();
            layout.draw(&painter, QPointF(0, y));
            y = std::max(lineTop, y + metrics.height());
        }
    }

    HWND dialog_;
    HWND control_;
    Qt::Alignment alignment_;
    QStringList lines_;
};

}  // namespace

StaticControl::StaticControl(HWND dialog, const DialogItemTemplate& item, QWidget* parent)
    : ControlWindow(dialog, item) {
    setWidget(new StaticText(dialog, handle(), StaticAlignment(ownStyle()), parent));
    // Has to follow setWidget, since showText does nothing without a widget.
    showText();
}

void StaticControl::showText() {
    if (auto* label = static_cast<StaticText*>(widget())) label->setLines(DisplayLines(text_));
}

}  // namespace platform
