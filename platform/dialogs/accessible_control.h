// What a screen reader is told about a control beyond what its toolkit class would tell: the
// role the dialog template gives it, and which control names which.
#pragma once

#include <QAccessibleWidget>

namespace platform {

// A control's widget that makes its own accessible interface derives from this one too.
class AccessibleControl {
   public:
    AccessibleControl();
    virtual ~AccessibleControl() = default;
    AccessibleControl(const AccessibleControl&) = delete;
    AccessibleControl& operator=(const AccessibleControl&) = delete;
    virtual QAccessibleInterface* makeAccessibleInterface() = 0;
};

// The label names the control: each is told of the other (labelled-by and label-for).
void SetLabel(QWidget& label, QWidget& control);

// The keys of its dialog that press the control ("Alt+G"), as a reader names them.
void AddKeyPressing(QWidget& control, const QString& key);
QStringList KeysPressing(const QWidget& control);

// A control of the role given, with the labels set above among its relations.
class ControlInterface : public QAccessibleWidget {
   public:
    ControlInterface(QWidget* widget, QAccessible::Role role);
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match) const override;
};

}  // namespace platform
