// Classes that a control library registers with the dialog manager, as a control pack's set-up
// does: a control class makes the controls a template names by it, a dialog class gives a
// dialog its face. Names are matched without regard to case.
#pragma once

#include <QColor>
#include <memory>

#include "platform/dialogs/control_window.h"

class QWidget;

namespace platform {

using ControlMaker = std::unique_ptr<ControlWindow> (*)(HWND dialog, const DialogItemTemplate& item,
                                                        QWidget* parent);

// A later registration of the same name replaces the earlier one.
void RegisterControlClass(const char* name, ControlMaker make);
void RegisterDialogClass(const char* name, const QColor& face);

// The maker registered for a class, or null.
ControlMaker FindControlClass(const char* name);
// The face of a registered dialog class; the plain face for any other.
QColor DialogClassFace(const char* name);

}  // namespace platform
