// Group boxes: controls that frame others. The dialog manager knows them by what they draw:
// the inside they leave clear, and the caption that names what they frame.
#pragma once

#include <QRect>

class QWidget;

namespace platform {

class GroupBoxWidget {
   public:
    virtual ~GroupBoxWidget() = default;
    // Where the box draws nothing but the dialog's face, in the dialog's coordinates.
    virtual QRect clearInside() const = 0;
};

// Whether nothing but the dialog's background lies behind the widget: no control below it
// draws where it lies, a group box's clear inside apart.
bool OnPlainBackground(const QWidget& widget);

}  // namespace platform
