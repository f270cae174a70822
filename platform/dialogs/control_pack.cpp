// The control pack's set-up calls and its modal dialog.
#include "platform/dialogs/control_pack.h"

#include <QtGlobal>

#include "platform/dialogs/dialog_template.h"
#include "platform/dialogs/dialog_window.h"
#include "platform/dialogs/testing.h"

namespace {

// Answers the pack's set-up calls and runs its dialogs by template name, with a switch that lets
// tests make every dialog fail to open.
constexpr WORD packVersion = 0x0200;

// Stays set until a test clears it.
bool failDialogCreation = false;

}  // namespace

void platform::testing::FailDialogCreation(bool fail) {
    failDialogCreation = fail;
}

BOOL PackRegister(HINSTANCE) {
    return TRUE;
}

WORD PackGetVersion() {
    return packVersion;
}

int PackDialogBox(HINSTANCE, const char* templateName, HWND, DLGPROC procedure) {
    const DialogTemplate* dialogTemplate =
        templateName != nullptr && !failDialogCreation ? FindDialogResource(templateName) : nullptr;
    if (dialogTemplate == nullptr) {
        qWarning("No dialog template named \"%s\"", templateName != nullptr ? templateName : "");
        return -1;
    }
    // The dialog lives on this stack frame, so its controls are gone once the result is returned.
    // It must start first, since WM_INITDIALOG goes out there.
    platform::DialogWindow dialog(*dialogTemplate, procedure);
    dialog.start();
    return dialog.runModal();
}
