// The static text draws itself: a QLabel for what assistive technology reads, but painted
// here, as plain text only, so that a server's reply can never turn into markup.
#include "platform/dialogs/static_control.h"

#include <QLabel>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "platform/dialogs/dialog_units.h"
#include "platform/dialogs/pack_look.h"
#include "platform/dialogs/static_text_interface.h"
#include "platform/windows/device_context.h"
#include "platform/windows/text_display.h"
#include "platform/windows/window_system.h"

namespace platform {
namespace {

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

class StaticText : public QLabel, public AccessibleControl {
   public:
    StaticText(HWND dialog, HWND control, Qt::Alignment alignment, QWidget* parent)
        : QLabel(parent), dialog_(dialog), control_(control), alignment_(alignment) {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setAlignment(alignment | Qt::AlignTop);
    }

    QAccessibleInterface* makeAccessibleInterface() override {
        return new StaticTextInterface(this);
    }

    void setLines(const QStringList& lines) {
        lines_ = lines;
        const QString before = text();
        setText(lines.join(u'\n'));
        fit();
        TellTextChanged(*this, before);
        update();
    }

    void place(const QRect& rect) {
        placed_ = rect;
        fit();
    }

   protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const COLORREF colour = askColour(painter);
        painter.setClipRect(rect());
        if (!isEnabled()) {
            // Etched: a white copy one pixel down and to the right, dark gray above it.
            painter.setPen(packWhite);
            drawLines(painter, QPointF(1, 1));
            painter.setPen(packDarkGray);
        } else {
            painter.setPen(QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
        }
        drawLines(painter, QPointF(0, 0));
    }

   private:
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

    int lineHeight() const { return FontLineHeight(font()); }

    // A text placed one line tall is a label: wrapping it could only leave its first words
    // showing, so it stays on its line.
    bool holdsOneLine() const { return placed_.height() < 2 * lineHeight(); }

    // The template's widths were measured with the original face, whose letters run a pixel
    // or two narrower than its metric twin's at small sizes; a one-line label that comes out
    // wider than its place grows to its text (as far as the dialog reaches) rather than
    // losing its last word.
    void fit() {
        QRect shown = placed_;
        if (holdsOneLine() && !lines_.isEmpty() && parentWidget() != nullptr) {
            const QFontMetricsF metrics(font());
            const int wanted = static_cast<int>(std::ceil(metrics.horizontalAdvance(lines_[0])));
            const int extra = std::max(0, wanted - placed_.width());
            const int room = parentWidget()->width();
            if (alignment_ & Qt::AlignRight) {
                shown.setLeft(std::max(0, placed_.left() - extra));
            } else if (alignment_ & Qt::AlignHCenter) {
                shown.setLeft(std::max(0, placed_.left() - extra / 2));
                shown.setRight(std::min(room - 1, placed_.right() + (extra - extra / 2)));
            } else {
                shown.setRight(
                    std::min(room - 1, std::max(placed_.right(), placed_.left() + wanted - 1)));
            }
        }
        if (shown != geometry()) setGeometry(shown);
    }

    void drawLines(QPainter& painter, QPointF offset) {
        QTextOption option(alignment_);
        option.setWrapMode(holdsOneLine() ? QTextOption::NoWrap : QTextOption::WordWrap);
        const int step = lineHeight();
        const qreal ascentGap =
            std::ceil(QFontMetricsF(font()).ascent()) - QFontMetricsF(font()).ascent();
        qreal y = 0;
        for (const QString& line : lines_) {
            if (y >= height()) break;
            QTextLayout layout(line, font());
            layout.setTextOption(option);
            layout.beginLayout();
            qreal lineTop = y;
            for (QTextLine textLine = layout.createLine(); textLine.isValid();
                 textLine = layout.createLine()) {
                textLine.setLineWidth(width());
                textLine.setPosition(QPointF(0, lineTop - y + ascentGap));
                lineTop += step;
            }
            layout.endLayout();
            layout.draw(&painter, QPointF(0, y) + offset);
            y = std::max(lineTop, y + step);
        }
    }

    HWND dialog_;
    HWND control_;
    Qt::Alignment alignment_;
    QStringList lines_;
    QRect placed_;
};

}  // namespace

StaticControl::StaticControl(HWND dialog, const DialogItemTemplate& item, QWidget* parent)
    : ControlWindow(dialog, item) {
    setWidget(new StaticText(dialog, handle(), StaticAlignment(ownStyle()), parent));
    showText();
}

void StaticControl::place(const QRect& rect) {
    if (auto* label = static_cast<StaticText*>(widget())) label->place(rect);
}

void StaticControl::showText() {
    if (auto* label = static_cast<StaticText*>(widget())) label->setLines(DisplayLines(text_));
}

}  // namespace platform
