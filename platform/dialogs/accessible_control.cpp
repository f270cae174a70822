// The toolkit asks its factories for an object's accessible interface; ours answers for every
// widget that makes its own, and leaves the rest to the toolkit.
#include "platform/dialogs/accessible_control.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <algorithm>

namespace platform {
namespace {

constexpr const char* labelledByProperty = "wendleLabelledBy";
constexpr const char* labelForProperty = "wendleLabelFor";
constexpr const char* keysProperty = "wendleKeys";

QAccessibleInterface* MadeByControl(const QString&, QObject* object) {
    auto* control = dynamic_cast<AccessibleControl*>(object);
    return control != nullptr ? control->makeAccessibleInterface() : nullptr;
}

using Related = QList<QPointer<QObject>>;

Related RelatedTo(const QObject& object, const char* property) {
    return object.property(property).value<Related>();
}

}  // namespace

AccessibleControl::AccessibleControl() {
    [[maybe_unused]] static const bool installed = [] {
        QAccessible::installFactory(MadeByControl);
        return true;
    }();
}

void SetLabel(QWidget& label, QWidget& control) {
    control.setProperty(labelledByProperty, QVariant::fromValue(Related{&label}));
    // A group box labels every control it frames that has no label of its own.
    Related named = RelatedTo(label, labelForProperty);
    named.append(&control);
    label.setProperty(labelForProperty, QVariant::fromValue(named));
}

void AddKeyPressing(QWidget& control, const QString& key) {
    control.setProperty(keysProperty, KeysPressing(control) << key);
}

QStringList KeysPressing(const QWidget& control) {
    return control.property(keysProperty).toStringList();
}

ControlInterface::ControlInterface(QWidget* widget, QAccessible::Role role)
    : QAccessibleWidget(widget, role) {}

QList<QPair<QAccessibleInterface*, QAccessible::Relation>> ControlInterface::relations(
    QAccessible::Relation match) const {
    auto found = QAccessibleWidget::relations(match);
    const auto add = [this, &found](const char* property, QAccessible::Relation relation) {
        for (const QPointer<QObject>& other : RelatedTo(*object(), property)) {
            QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(other.data());
            if (interface == nullptr) continue;
            const bool known = std::any_of(found.begin(), found.end(), [&](const auto& pair) {
                return pair.first == interface && pair.second == relation;
            });
            if (!known) found.append({interface, relation});
        }
    };
    // A pair reads from the related object: "the other is the Label of this one".
    if (match & QAccessible::Label) add(labelledByProperty, QAccessible::Label);
    if (match & QAccessible::Labelled) add(labelForProperty, QAccessible::Labelled);
    return found;
}

}  // namespace platform
