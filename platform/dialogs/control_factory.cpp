// Class names are matched without regard to case, as templates have always been written.
#include "platform/dialogs/control_factory.h"

#include <QString>
#include <QtGlobal>

#include "platform/dialogs/bitmap_button.h"
#include "platform/dialogs/check_box.h"
#include "platform/dialogs/edit_control.h"
#include "platform/dialogs/push_button.h"
#include "platform/dialogs/radio_button.h"
#include "platform/dialogs/shade_box.h"
#include "platform/dialogs/static_control.h"

namespace platform {
namespace {

constexpr WORD buttonKindMask = 0x000F;

bool IsClass(const char* name, const char* wanted) {
    return name != nullptr &&
           QString::fromLatin1(name).compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0;
}

std::unique_ptr<ControlWindow> CreateButton(HWND dialog, const DialogItemTemplate& item,
                                            QWidget* parent) {
    switch (item.style & buttonKindMask) {
        case BS_AUTORADIOBUTTON:
            return std::make_unique<RadioButton>(dialog, item, parent);
        case BS_AUTOCHECKBOX:
            return std::make_unique<CheckBox>(dialog, item, parent, false);
        default:
            return std::make_unique<PushButton>(dialog, item, parent);
    }
}

}  // namespace

std::unique_ptr<ControlWindow> CreateControl(HWND dialog, const DialogItemTemplate& item,
                                             QWidget* parent) {
    const char* name = item.className;
    if (IsClass(name, "BUTTON")) return CreateButton(dialog, item, parent);
    if (IsClass(name, "EDIT")) return std::make_unique<EditControl>(dialog, item, parent);
    if (IsClass(name, "BorShade")) return std::make_unique<ShadeBox>(dialog, item, parent);
    if (IsClass(name, "BorBtn")) return std::make_unique<BitmapButton>(dialog, item, parent);
    if (IsClass(name, "BorCheck")) return std::make_unique<CheckBox>(dialog, item, parent, true);
    if (!IsClass(name, "STATIC")) {
        qWarning("Dialog template names an unknown control class \"%s\"; shown as a text",
                 name != nullptr ? name : "");
    }
    return std::make_unique<StaticControl>(dialog, item, parent);
}

}  // namespace platform
