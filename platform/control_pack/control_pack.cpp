// The control pack's set-up calls, which register its classes with the dialog manager, and its
// modal dialog.
#include "platform/control_pack/control_pack.h"

#include <QtGlobal>
#include <memory>

#include "platform/control_pack/detail/bitmap_button.h"
#include "platform/control_pack/detail/pack_check_box.h"
#include "platform/control_pack/detail/shade_box.h"
#include "platform/dialogs/control_classes.h"
#include "platform/dialogs/control_look.h"
#include "platform/dialogs/dialog_template.h"
#include "platform/dialogs/dialog_window.h"

namespace {

// Set-up ties class names to what builds them: three control names to factory functions, and one
// dialog name to a background gray. PackDialogBox finds a template by name and runs a window built
// from it. PackRegister has to come first for templates that use these names.
constexpr WORD packVersion = 0x0200;

// Each instantiation is a plain function with one shared signature, so a new control fits in if
// its constructor takes these three arguments.
template <typename Control>
std::unique_ptr<platform::ControlWindow> Make(HWND dialog, const DialogItemTemplate& item,
                                              QWidget* parent) {
    return std::make_unique<Control>(dialog, item, parent);
}

}  // namespace

BOOL PackRegister(HINSTANCE) {
    platform::RegisterDialogClass("BorDlg_Gray", platform::faceGray);
    platform::RegisterControlClass("BorShade", Make<platform::ShadeBox>);
    platform::RegisterControlClass("BorBtn", Make<platform::BitmapButton>);
    platform::RegisterControlClass("BorCheck", Make<platform::PackCheckBox>);
    return TRUE;
}

WORD PackGetVersion() {
    return packVersion;
}

int PackDialogBox(HINSTANCE, const char* templateName, HWND, DLGPROC procedure) {
    // A null name skips the lookup and ends like an unknown one, with a warning and -1.
    const DialogTemplate* dialogTemplate =
        templateName != nullptr ? FindDialogResource(templateName) : nullptr;
    if (dialogTemplate == nullptr) {
        qWarning("No dialog template named \"%s\"", templateName != nullptr ? templateName : "");
        return -1;
    }
    // The window is a local, so it lasts through the modal loop and is destroyed as the result is
    // returned.
    platform::DialogWindow dialog(*dialogTemplate, procedure);
    dialog.start();
    return dialog.runModal();
}
