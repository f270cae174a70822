// What lies behind a control: the controls made before it lie below it.
#include "platform/dialogs/group_box.h"

#include <QWidget>

namespace platform {

bool OnPlainBackground(const QWidget& widget) {
    const QWidget* parent = widget.parentWidget();
    if (parent == nullptr) return false;
    const QRect area = widget.geometry();
    for (const QObject* child : parent->children()) {
        if (child == &widget) return true;
        const auto* below = qobject_cast<const QWidget*>(child);
        if (below == nullptr || !below->geometry().intersects(area)) continue;
        const auto* box = dynamic_cast<const GroupBoxWidget*>(below);
        if (box == nullptr || !box->clearInside().contains(area)) return false;
    }
    return false;
}

}  // namespace platform
