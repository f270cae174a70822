// The static text draws itself: a QLabel for what assistive technology reads, but painted
// here, as plain text only, so that a server's reply can never turn into markup. It lays its
// lines out when its text or its width changes, not at every paint, and a line it showed a
// moment ago is not laid out again; where it lies on the dialog's plain background it paints
// that background itself, so that a new text repaints the text alone and nothing behind it.
#include "platform/dialogs/detail/static_control.h"

#include <QLabel>
#include <QPainter>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialogs/control_look.h"
#include "platform/dialogs/detail/announcer.h"
#include "platform/dialogs/detail/observer.h"
#include "platform/dialogs/detail/static_text_interface.h"
#include "platform/dialogs/dialog_calls.h"
#include "platform/dialogs/dialog_units.h"
#include "platform/dialogs/group_box.h"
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

// One line of the text, laid out for the control's width, and where it goes.
struct LaidLine {
    std::unique_ptr<QTextLayout> layout;
    qreal y = 0;
};

class StaticText : public QLabel, public AccessibleControl {
   public:
    // The first text is decoded at once, for the controls it names.
    StaticText(HWND dialog, HWND control, Qt::Alignment alignment, std::string_view bytes,
               QWidget* parent)
        : QLabel(parent), dialog_(dialog), control_(control), alignment_(alignment), bytes_(bytes) {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setAlignment(alignment | Qt::AlignTop);
        decode();
    }

    QAccessibleInterface* makeAccessibleInterface() override {
        return new StaticTextInterface(this, [this] {
            decode();
            return text();
        });
    }

    // The bytes to show. A control not shown now (hidden, or in a hidden dialog) keeps the
    // bytes as they came: decoding them waits, as fitting, laying out and painting do, until
    // it is shown or a screen reader reads it.
    void setBytes(std::string_view bytes) {
        // The same bytes again need no decoding.
        if (bytes == bytes_) return;
        bytes_.assign(bytes);
        decoded_ = false;
        if (isVisible()) decode();
    }

    void place(const QRect& rect) {
        placed_ = rect;
        fit();
    }

    // Whether each new text is announced, and how; an error reads as one.
    void setLive(UINT live) {
        live_ = live;
        const QString description = live == LIVE_ERROR ? QStringLiteral("Error") : QString();
        if (accessibleDescription() != description) setAccessibleDescription(description);
    }

   protected:
    void showEvent(QShowEvent* event) override {
        decode();
        if (waiting_) showLines(false);
        findBackground();
        QLabel::showEvent(event);
    }

    void resizeEvent(QResizeEvent* event) override {
        forgetLayouts();
        QLabel::resizeEvent(event);
    }

    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::FontChange) forgetLayouts();
        QLabel::changeEvent(event);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const COLORREF colour = askColour(painter);
        if (testAttribute(Qt::WA_OpaquePaintEvent)) {
            painter.fillRect(rect(), parentWidget()->palette().color(QPalette::Window));
        }
        painter.setClipRect(rect());
        if (!isEnabled()) {
            // Etched: a white copy one pixel down and to the right, dark gray above it.
            painter.setPen(highlightWhite);
            drawLines(painter, QPointF(1, 1));
            painter.setPen(shadowGray);
        } else {
            painter.setPen(QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
        }
        drawLines(painter, QPointF(0, 0));
    }

   private:
    // A text that did not change does nothing; the text of a control not shown now is fitted,
    // laid out and painted once it is shown.
    void setLines(const QStringList& lines) {
        if (lines == lines_) return;
        lines_ = lines;
        if (!isVisible()) {
            // What a screen reader reads is true now; fitting, laying out and painting wait.
            setText(lines_.join(u'\n'));
            waiting_ = true;
            return;
        }
        showLines(true);
    }

    // The bytes set last, decoded now if they have not been.
    void decode() {
        if (decoded_) return;
        decoded_ = true;
        setLines(DisplayLines(bytes_));
    }

    void showLines(bool tell) {
        waiting_ = false;
        const QString before = text();
        setText(lines_.join(u'\n'));
        keepLayouts();
        fit();
        if (tell) TellTextChanged(*this, before);
        if (tell && live_ != LIVE_OFF) announceSoon();
        update();
    }

    // Once the event that set the text is over, as its painting is: texts that another
    // replaced meanwhile were never seen, and are not heard either.
    void announceSoon() {
        if (announcing_) return;
        announcing_ = true;
        QTimer::singleShot(0, this, [this] {
            announcing_ = false;
            const QString words = SpokenWords(lines_);
            if (words == announced_) return;
            announced_ = words;
            Announce(*this, words,
                     live_ == LIVE_ERROR ? Politeness::assertive : Politeness::polite);
        });
    }

    COLORREF askColour(QPainter& painter) {
        const HDC dc = OpenDeviceContext(&painter, rect());
        SendMessage(dialog_, WM_CTLCOLOR, dc, MAKELONG(control_, CTLCOLOR_STATIC));
        const DeviceContext* context = FindDeviceContext(dc);
        const COLORREF colour = context != nullptr ? context->textColour : RGB(0, 0, 0);
        CloseDeviceContext(dc);
        if (auto* observer = DialogObserverInUse()) observer->TextColourChosen(control_, colour);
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
        if (shown == geometry()) return;
        // A fixed size: a new text then asks the dialog for no new layout.
        setFixedSize(shown.size());
        move(shown.topLeft());
        if (isVisible()) findBackground();
    }

    // Where nothing but the dialog's background lies behind the text, the text paints that
    // background itself and nothing behind it is painted again. Asked once the controls
    // around it have their places.
    void findBackground() { setAttribute(Qt::WA_OpaquePaintEvent, OnPlainBackground(*this)); }

    // The lines shown so far are kept for the texts that follow, which often repeat some of
    // them (a probe shows "Reading" and then a reply much like the one before); the oldest
    // go first.
    void keepLayouts() {
        for (LaidLine& laid : laidOut_) kept_.push_back(std::move(laid.layout));
        laidOut_.clear();
        constexpr std::size_t mostKept = 16;
        if (kept_.size() > mostKept)
            kept_.erase(kept_.begin(), kept_.end() - static_cast<std::ptrdiff_t>(mostKept));
    }

    // A line is laid out for a width and a font: once either changes, nothing kept holds.
    void forgetLayouts() {
        laidOut_.clear();
        kept_.clear();
    }

    // A line laid out before, as it was, if it is kept.
    std::unique_ptr<QTextLayout> keptLayout(const QString& line) {
        for (auto it = kept_.end(); it != kept_.begin();) {
            --it;
            if ((*it)->text() != line) continue;
            std::unique_ptr<QTextLayout> layout = std::move(*it);
            kept_.erase(it);
            return layout;
        }
        return nullptr;
    }

    void layOut() {
        QTextOption option(alignment_);
        option.setWrapMode(holdsOneLine() ? QTextOption::NoWrap : QTextOption::WordWrap);
        const int step = lineHeight();
        const qreal ascentGap =
            std::ceil(QFontMetricsF(font()).ascent()) - QFontMetricsF(font()).ascent();
        qreal y = 0;
        for (const QString& line : lines_) {
            if (y >= height()) break;
            LaidLine laid{keptLayout(line), y};
            if (laid.layout == nullptr) {
                laid.layout = std::make_unique<QTextLayout>(line, font());
                laid.layout->setTextOption(option);
                laid.layout->setCacheEnabled(true);
                laid.layout->beginLayout();
                qreal lineTop = 0;
                for (QTextLine textLine = laid.layout->createLine(); textLine.isValid();
                     textLine = laid.layout->createLine()) {
                    textLine.setLineWidth(width());
                    textLine.setPosition(QPointF(0, lineTop + ascentGap));
                    lineTop += step;
                }
                laid.layout->endLayout();
            }
            // A line takes one step however empty, and one for each line it wraps to.
            const qreal wrapped = static_cast<qreal>(laid.layout->lineCount()) * step;
            laidOut_.push_back(std::move(laid));
            y = std::max(y + wrapped, y + step);
        }
    }

    void drawLines(QPainter& painter, QPointF offset) {
        if (laidOut_.empty() && !lines_.isEmpty()) layOut();
        for (const LaidLine& laid : laidOut_)
            laid.layout->draw(&painter, QPointF(0, laid.y) + offset);
    }

    HWND dialog_;
    HWND control_;
    Qt::Alignment alignment_;
    QStringList lines_;
    QRect placed_;
    bool waiting_ = false;           // a text set while not shown, to show when shown
    std::string bytes_;              // the bytes set last
    bool decoded_ = false;           // and shown as lines_ (while not shown, they wait)
    std::vector<LaidLine> laidOut_;  // empty until painted after a change
    std::vector<std::unique_ptr<QTextLayout>> kept_;  // lines shown before, the newest last
    UINT live_ = LIVE_OFF;
    bool announcing_ = false;  // an announcement waits for the event to end
    QString announced_;        // the words announced last
};

}  // namespace

StaticControl::StaticControl(HWND dialog, const DialogItemTemplate& item, QWidget* parent)
    : ControlWindow(dialog, item) {
    setWidget(new StaticText(dialog, handle(), StaticAlignment(ownStyle()), text_, parent));
}

void StaticControl::place(const QRect& rect) {
    if (auto* label = static_cast<StaticText*>(widget())) label->place(rect);
}

void StaticControl::setLive(UINT live) {
    if (auto* label = static_cast<StaticText*>(widget())) label->setLive(live);
}

void StaticControl::showText() {
    if (auto* label = static_cast<StaticText*>(widget())) label->setBytes(text_);
}

}  // namespace platform
