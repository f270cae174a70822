// Seams for tests: what a test drives or watches in place of a person, a server or the
// machine. Nothing here is used by the program itself.
#pragma once

#include <functional>
#include <string>

#include "platform/dialogs/dialog_template.h"
#include "platform/windows/win_types.h"

namespace platform::testing {

// Creates a modeless dialog from a template with the given procedure, sends WM_INITDIALOG
// and shows it; answers its handle. DestroyDialog removes it and its controls.
HWND CreateDialogFromTemplate(const DialogTemplate& dialogTemplate, DLGPROC procedure);
HWND CreateDialogFromResource(const char* templateName, DLGPROC procedure);
void DestroyDialog(HWND dialog);
// Makes the modal dialog call fail as if its template could not be built (false restores).
void FailDialogCreation(bool fail);
// Where DrawIcon last drew an icon, in the painted window's pixels; false if it never did.
bool LastIconDrawn(int* x, int* y);
// Whether EndDialog has been called for a dialog, and with what result.
bool DialogEnded(HWND dialog, int* result = nullptr);

// The text colour with which a control drew its text last, and whether it drew at all.
COLORREF LastTextColour(HWND control);
// Renders a window (dialog with its controls) to a PNG file; answers true on success.
bool SaveWindowImage(HWND window, const std::string& pngPath);

// Counts of help calls made; the last help command.
int HelpCallCount();
UINT LastHelpCommand();
bool HelpWindowOpen();

// Message boxes are answered by this handler instead of a person (text, caption) -> answer.
void SetMessageBoxHandler(std::function<int(const std::string&, const std::string&)> handler);

}  // namespace platform::testing
