// The pack's check box draws its square, its mark, its etched text and its focus itself.
#include "platform/control_pack/detail/pack_check_box.h"

#include <QCheckBox>
#include <QPainter>

#include "platform/dialogs/control_look.h"
#include "platform/windows/text_display.h"

namespace platform {
namespace {

// Paints the check box without the toolkit's style, while the toolkit's class still keeps the
// check state, text and focus that painting reads. The constructor below hands the widget to the
// base class, which works on it from then on.
class CheckSquare : public QCheckBox {
   public:
    using QCheckBox::QCheckBox;

   protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // A height of 20 gives a side of 12 at top 4; a height of 10 gives 8 at top 1.
        const int side = std::min(height() - 2, 12);
        const QRect box(0, (height() - side) / 2, side, side);
        painter.fillRect(box, highlightWhite);
        DrawEdge(painter, box, false);
        if (isChecked()) {
            painter.setPen(QPen(isEnabled() ? QColor(Qt::black) : shadowGray, 2));
            // With the square 12 wide at top 4, the strokes run from (3, 9) to (5, 12) and up to
            // (9, 7).
            painter.drawLine(box.left() + 3, box.center().y(), box.center().x(), box.bottom() - 3);
            painter.drawLine(box.center().x(), box.bottom() - 3, box.right() - 2, box.top() + 3);
        }
        const QRect label(side + 4, 0, width() - side - 4, height());
        constexpr int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
        DrawControlText(painter, label, flags, text(), isEnabled());
        if (hasFocus()) DrawFocusMark(painter, label, flags, text(), rect());
    }
};

}  // namespace

PackCheckBox::PackCheckBox(HWND dialog, const DialogItemTemplate& item, QWidget* parent)
    : CheckableButton(dialog, item) {
    auto* box = new CheckSquare(DecodeWindowText(text_), parent);
    CommandOnClick(box, *this);
    setWidget(box);
}

}  // namespace platform
