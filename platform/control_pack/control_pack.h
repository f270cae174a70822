// The control pack: its two set-up calls and its modal dialog call. After set-up the classes
// "BorDlg_Gray", "BorShade", "BorBtn" and "BorCheck" work in dialog templates.
#pragma once

#include "platform/windows/win_types.h"

// Set-up with the program's instance; answers TRUE.
BOOL PackRegister(HINSTANCE instance);
// Set-up without arguments; answers the pack's version.
WORD PackGetVersion();
// Builds the dialog from the named template, sends WM_INITDIALOG, shows it and runs its
// message loop until EndDialog; answers EndDialog's result, or -1 when the dialog could not
// be created.
int PackDialogBox(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC procedure);
