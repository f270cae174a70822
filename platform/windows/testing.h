// Seams for tests: what a test drives or watches in place of a person, a server or the
// machine. Nothing here is used by the program itself.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/dialogs/dialog_template.h"
#include "platform/windows/win_types.h"

namespace platform::testing {

// Makes the next WSAStartup calls answer this code (0 restores the normal start).
void FailWSAStartup(int code);
// How many name lookups gethostbyname has started since the program began.
int LookupCount();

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

// Runs the event loop until no posted message or event is left waiting, or for at most
// the given time when events keep coming (timers, sockets).
void ProcessMessages(int maxMilliseconds = 2000);
// Runs the event loop until the condition holds or the time is up; answers the condition.
bool ProcessMessagesUntil(const std::function<bool()>& condition, int maxMilliseconds = 5000);

// The text colour with which a control drew its text last, and whether it drew at all.
COLORREF LastTextColour(HWND control);
// Renders a window (dialog with its controls) to a PNG file; answers true on success.
bool SaveWindowImage(HWND window, const std::string& pngPath);

// Counts of bells rung and help calls made; the last help command.
int BeepCount();
int HelpCallCount();
UINT LastHelpCommand();
bool HelpWindowOpen();

// Message boxes are answered by this handler instead of a person (text, caption) -> answer.
void SetMessageBoxHandler(std::function<int(const std::string&, const std::string&)> handler);

// The clock seam: the recorder is given each instant that SetComputerClock would set and
// answers what SetComputerClock answers (0, or an error number).
void SetClockRecorder(std::function<int(std::int64_t)> recorder);

// The directory in which bare profile file names live, in place of the user's
// configuration directory (empty restores it).
void SetProfileDirectory(const std::string& directory);

}  // namespace platform::testing
