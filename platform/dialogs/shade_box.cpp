// The shaded box only draws; the controls it frames are its siblings, created after it and
// so lying above it.
#include "platform/dialogs/shade_box.h"

#include <QPainter>

#include "platform/dialogs/accessible_control.h"
#include "platform/dialogs/pack_look.h"
#include "platform/windows/text_display.h"

namespace platform {
namespace {

constexpr WORD shadeRecessed = 0x01;

class Shade : public QWidget, public AccessibleControl {
   public:
    Shade(bool recessed, QWidget* parent) : QWidget(parent), recessed_(recessed) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // A group box named by its caption, which also names a text it frames that has no label
    // of its own.
    QAccessibleInterface* makeAccessibleInterface() override {
        return new ControlInterface(this, QAccessible::Grouping);
    }
    void setCaption(const QString& caption) {
        caption_ = caption;
        setAccessibleName(caption);
        update();
    }

   protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect outer = rect().adjusted(0, 0, -1, -1);
        // A double edge: the outer line shows the box's relief, the inner one its rim.
        DrawPackEdge(painter, outer, !recessed_);
        DrawPackEdge(painter, outer.adjusted(1, 1, -1, -1), !recessed_);
        if (caption_.isEmpty()) return;
        painter.setPen(Qt::black);
        const QRect captionArea(2, 2, width() - 4, fontMetrics().height());
        painter.drawText(captionArea, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                         caption_);
    }

   private:
    bool recessed_;
    QString caption_;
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
