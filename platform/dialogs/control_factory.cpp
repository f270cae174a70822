// Class names are matched without regard to case, as templates have always been written. A
// class that a control library registered comes first; then the window system's own.
#include "platform/dialogs/detail/control_factory.h"

#include <QString>
#include <QtGlobal>

#include "platform/dialogs/control_classes.h"
#include "platform/dialogs/detail/check_box.h"
#include "platform/dialogs/detail/edit_control.h"
#include "platform/dialogs/detail/push_button.h"
#include "platform/dialogs/detail/radio_button.h"
#include "platform/dialogs/detail/static_control.h"

namespace platform {
namespace {

// Turns a template item into a control by its class name, and for buttons by the style too. A name
// that matches nothing still yields a control, so one bad item does not stop the dialog from being
// built.
constexpr WORD buttonKindMask = 0x000F;

bool IsClass(const char* name, const char* wanted) {
    return name != nullptr &&
           QString::fromLatin1(name).compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0;
}

std::unique_ptr<ControlWindow> CreateButton(HWND dialog, const DialogItemTemplate& item,
                                            QWidget* parent) {
    // The kind is a number in the low four bits, not a set of flags: 0x50010003 leaves 3,
    // BS_AUTOCHECKBOX.
    switch (item.style & buttonKindMask) {
        case BS_AUTORADIOBUTTON:
            return std::make_unique<RadioButton>(dialog, item, parent);
        case BS_AUTOCHECKBOX:
            return std::make_unique<CheckBox>(dialog, item, parent);
        // Every other kind, plain and default push buttons among them, ends here.
        default:
            return std::make_unique<PushButton>(dialog, item, parent);
    }
}

}  // namespace

std::unique_ptr<ControlWindow> CreateControl(HWND dialog, const DialogItemTemplate& item,
                                             QWidget* parent) {
    const char* name = item.className;
    // Asked before the built-in names, so a library that registers "BUTTON" replaces all three
    // button controls below.
    if (const ControlMaker make = FindControlClass(name)) return make(dialog, item, parent);
    if (IsClass(name, "BUTTON")) return CreateButton(dialog, item, parent);
    if (IsClass(name, "EDIT")) return std::make_unique<EditControl>(dialog, item, parent);
    // STATIC itself passes without a warning; an unknown or null name is logged, then shares its
    // control.
    if (!IsClass(name, "STATIC")) {
        qWarning("Dialog template names an unknown control class \"%s\"; shown as a text",
                 name != nullptr ? name : "");
    }
    return std::make_unique<StaticControl>(dialog, item, parent);
}

}  // namespace platform
