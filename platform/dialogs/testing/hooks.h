// What tests drive and watch the dialog manager with: modeless dialogs, pictures of windows,
// and what was drawn and asked for. A test-only library; the program links none of it.
#pragma once

#include <string>

#include "platform/dialogs/dialog_template.h"
#include "platform/dialogs/seams.h"
#include "platform/windows/win_types.h"

namespace platform::testing {

// Creates a modeless dialog from a template with the given procedure, sends WM_INITDIALOG
// and shows it; answers its handle. DestroyDialog removes it and its controls.
HWND CreateDialogFromTemplate(const DialogTemplate& dialogTemplate, DLGPROC procedure);
HWND CreateDialogFromResource(const char* templateName, DLGPROC procedure);
void DestroyDialog(HWND dialog);
// Whether EndDialog has been called for a dialog, and with what result.
bool DialogEnded(HWND dialog, int* result = nullptr);
// Renders a window (dialog with its controls) to a PNG file; answers true on success.
bool SaveWindowImage(HWND window, const std::string& pngPath);

// What the dialog manager was seen to do since the program began.
// Where DrawIcon last drew an icon, in the painted window's pixels; false if it never did.
bool LastIconDrawn(int* x, int* y);
// The text colour with which a control drew its text last (0xFFFFFFFF if it never did).
COLORREF LastTextColour(HWND control);
// Counts of help calls made; the last help command.
int HelpCallCount();
UINT LastHelpCommand();
// Whether the help window is on the screen; where it stands, without its frame and with it (in
// the screen's pixels at the display's scale); its picture as a PNG file.
bool HelpWindowOpen();
bool HelpWindowRect(RECT* inside, RECT* frame);
bool SaveHelpWindowImage(const std::string& pngPath);

}  // namespace platform::testing
