// Modeless dialogs for tests, and what a test looks at on them.
#include <QPixmap>
#include <map>
#include <memory>

#include "platform/dialogs/dialog_window.h"
#include "platform/dialogs/testing/hooks.h"

namespace platform::testing {
namespace {

// Owns the dialogs: erasing an entry destroys its window.
std::map<HWND, std::unique_ptr<DialogWindow>>& openDialogs() {
    static std::map<HWND, std::unique_ptr<DialogWindow>> dialogs;
    return dialogs;
}

}  // namespace

HWND CreateDialogFromTemplate(const DialogTemplate& dialogTemplate, DLGPROC procedure) {
    auto dialog = std::make_unique<DialogWindow>(dialogTemplate, procedure);
    const HWND handle = dialog->handle();
    openDialogs().emplace(handle, std::move(dialog));
    // Looked up in the map because `dialog` was moved from and is null by now. The map owns the
    // window before it starts.
    openDialogs().at(handle)->start();
    return handle;
}

HWND CreateDialogFromResource(const char* templateName, DLGPROC procedure) {
    const DialogTemplate* dialogTemplate =
        templateName != nullptr ? FindDialogResource(templateName) : nullptr;
    // A null or unknown template name answers 0 and creates nothing.
    return dialogTemplate != nullptr ? CreateDialogFromTemplate(*dialogTemplate, procedure) : 0;
}

void DestroyDialog(HWND dialog) {
    openDialogs().erase(dialog);
}

// For a handle without a dialog window this answers false and leaves `result` untouched, since
// `ended` is then not called.
bool DialogEnded(HWND dialog, int* result) {
    const DialogWindow* window = FindDialogWindow(dialog);
    return window != nullptr && window->ended(result);
}

bool SaveWindowImage(HWND window, const std::string& pngPath) {
    WindowObject* object = FindWindowObject(window);
    if (object == nullptr || object->widget() == nullptr) return false;
    // `grab` renders the widget and its children into a pixmap, so nothing is copied from the
    // screen.
    return object->widget()->grab().save(QString::fromStdString(pngPath), "PNG");
}

}  // namespace platform::testing
