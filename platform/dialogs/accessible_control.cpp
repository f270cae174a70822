// The toolkit asks its factories for an object's accessible interface; ours answers for every
// widget that makes its own, and leaves the rest to the toolkit.
#include "platform/dialogs/accessible_control.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace platform {
namespace {

constexpr const char* labelledByProperty = "wendleLabelledBy";
constexpr const char* labelForProperty = "wendleLabelFor";

QAccessibleInterface* MadeByControl(const QString&, QObject* object) {
    auto* control = dynamic_cast<AccessibleControl*>(object);
    return control != nullptr ? control->makeAccessibleInterface() : nullptr;
}

QObject* Related(const QObject& object, const char* property) {
    return object.property(property).value<QPointer<QObject>>().data();
}

}  // namespace

AccessibleControl::AccessibleControl() {
    [[maybe_unused]] static const bool installed = [] {
        QAccessible::installFactory(MadeByControl);
        return true;
    }();
}

void SetLabel(QWidget& label, QWidget& control) {
    control.setProperty(labelledByProperty, QVariant::fromValue(QPointer<QObject>(&label)));
    label.setProperty(labelForProperty, QVariant::fromValue(QPointer<QObject>(&control)));
}

ControlInterface::ControlInterface(QWidget* widget, QAccessible::Role role)
    : QAccessibleWidget(widget, role) {}

QList<QPair<QAccessibleInterface*, QAccessible::Relation>> ControlInterface::relations(
    QAccessible::Relation match) const {
    auto found = QAccessibleWidget::relations(match);
    const auto add = [&found](QObject* other, QAccessible::Relation relation) {
        QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(other);
        if (interface == nullptr) return;
        for (const auto& known : found) {
            if (known.first == interface && known.second == relation) return;
        }
        found.append({interface, relation});
    };
    // The pair reads from the related object: "other is the Label of this one".
    if (match & QAccessible::Label) add(Related(*object(), labelledByProperty), QAccessible::Label);
    if (match & QAccessible::Labelled) {
        add(Related(*object(), labelForProperty), QAccessible::Labelled);
    }
    return found;
}

}  // namespace platform
