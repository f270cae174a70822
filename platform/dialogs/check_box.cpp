// The pack's check box is drawn as a recessed white square with a dark check mark.
#include "platform/dialogs/check_box.h"

#include <QCheckBox>
#include <QPainter>

#include "platform/dialogs/pack_look.h"
#include "platform/windows/text_display.h"

namespace platform {
namespace {

class PackCheckBox : public QCheckBox {
   public:
    using QCheckBox::QCheckBox;

   protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const int side = std::min(height() - 2, 12);
        const QRect box(0, (height() - side) / 2, side, side);
        painter.fillRect(box, packWhite);
        DrawPackEdge(painter, box, false);
        if (isChecked()) {
            painter.setPen(QPen(isEnabled() ? QColor(Qt::black) : packDarkGray, 2));
            painter.drawLine(box.left() + 3, box.center().y(), box.center().x(), box.bottom() - 3);
            painter.drawLine(box.center().x(), box.bottom() - 3, box.right() - 2, box.top() + 3);
        }
        const QRect label(side + 4, 0, width() - side - 4, height());
        constexpr int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
        DrawPackText(painter, label, flags, text(), isEnabled());
        if (hasFocus()) DrawPackFocusMark(painter, label, flags, text(), rect());
    }
};

}  // namespace

CheckBox::CheckBox(HWND dialog, const DialogItemTemplate& item, QWidget* parent, bool packLook)
    : CheckableButton(dialog, item) {
    const QString label = DecodeWindowText(text_);
    QCheckBox* box = packLook ? new PackCheckBox(label, parent) : new QCheckBox(label, parent);
    CommandOnClick(box, *this);
    setWidget(box);
}

}  // namespace platform
