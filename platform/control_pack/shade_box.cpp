// The shaded box only draws; the controls it frames are its siblings, created after it and
// so lying above it.
#include "platform/control_pack/detail/shade_box.h"

#include <QPainter>
#include <QTextLayout>
#include <memory>

#include "platform/dialogs/accessible_control.h"
#include "platform/dialogs/control_look.h"
#include "platform/dialogs/group_box.h"
#include "platform/windows/text_display.h"

namespace platform {
namespace {

constexpr WORD shadeRecessed = 0x01;

class Shade : public QWidget, public AccessibleControl, public GroupBoxWidget {
   public:
    Shade(bool recessed, QWidget* parent) : QWidget(parent), recessed_(recessed) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // It paints its inside in the dialog's colour: nothing behind it is painted again.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    // Where the box draws nothing but its inside, in the dialog's coordinates: within the
    // double edge (two lines at the top and left, two at the bottom and right, one in from
    // the rectangle's last row and column) and below the caption.
    QRect clearInside() const override {
        const int top = caption_.isEmpty() ? 2 : 2 + fontMetrics().height();
        return QRect(2, top, width() - 5, height() - 3 - top).translated(pos());
    }
    // A group box named by its caption, which also names a text it frames that has no label
    // of its own.
    QAccessibleInterface* makeAccessibleInterface() override {
        return new ControlInterface(this, QAccessible::Grouping);
    }
    void setCaption(const QString& caption) {
        caption_ = caption;
        shapedCaption_.reset();
        setAccessibleName(caption);
        update();
    }

   protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), parentWidget()->palette().color(QPalette::Window));
        const QRect outer = rect().adjusted(0, 0, -1, -1);
        // A double edge: the outer line shows the box's relief, the inner one its rim.
        DrawEdge(painter, outer, !recessed_);
        DrawEdge(painter, outer.adjusted(1, 1, -1, -1), !recessed_);
        if (caption_.isEmpty()) return;
        painter.setPen(Qt::black);
        const QRect captionArea(2, 2, width() - 4, fontMetrics().height());
        if (!shapedCaption_ || shapedCaption_->font() != font()) shapeCaption();
        // Centred on the box as a single line drawn into the caption's area would be.
        const QTextLine line = shapedCaption_->lineAt(0);
        const qreal x = captionArea.x() + (captionArea.width() - line.horizontalAdvance()) / 2;
        line.draw(&painter, QPointF(x, captionArea.y()));
    }

   private:
    // The caption is shaped once, when it or the font changes, not at every paint.
    void shapeCaption() {
        shapedCaption_ = std::make_unique<QTextLayout>(caption_, font());
        QTextOption option(Qt::AlignLeft);
        option.setWrapMode(QTextOption::NoWrap);
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        shapedCaption_->setTextOption(option);
        shapedCaption_->setCacheEnabled(true);
        shapedCaption_->beginLayout();
        QTextLine line = shapedCaption_->createLine();
        line.setLineWidth(width() - 4);
        line.setPosition(QPointF(0, 0));
        shapedCaption_->endLayout();
    }

    bool recessed_;
    QString caption_;
    std::unique_ptr<QTextLayout> shapedCaption_;
};

}  // namespace

ShadeBox::ShadeBox(HWND dialog, const DialogItemTemplate& item, QWidget* parent)
    : ControlWindow(dialog, item) {
    setWidget(new Shade((ownStyle() & 0xFF) == shadeRecessed, parent));
    showText();
}

void ShadeBox::showText() {
    if (auto* shade = static_cast<Shade*>(widget())) shade->setCaption(DecodeWindowText(text_));
}

}  // namespace platform
