// The dialog manager as the program calls it: ending a dialog, its controls by id, window
// texts, live regions, painting the dialog, the message box, the help window and procedure
// instances.
#pragma once

#include "platform/windows/win_types.h"

// Dialogs and controls.
BOOL EndDialog(HWND dialog, int result);
HWND GetDlgItem(HWND dialog, int id);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);

// Window texts. GetWindowText copies at most size - 1 characters and a terminator.
void SetWindowText(HWND window, const char* text);
int GetWindowText(HWND window, char* buffer, int size);
void SetDlgItemText(HWND dialog, int id, const char* text);
int GetDlgItemText(HWND dialog, int id, char* buffer, int size);

// Screen readers. A live static control's every new text is announced once it is shown:
// LIVE_POLITE after what the reader is saying, LIVE_ERROR at once, and the control then reads
// as an error. LIVE_OFF, as every control starts, announces nothing.
inline constexpr UINT LIVE_OFF = 0;
inline constexpr UINT LIVE_POLITE = 1;
inline constexpr UINT LIVE_ERROR = 2;
void SetLiveRegion(HWND control, UINT live);

// Painting. The device context of BeginPaint draws on the window being painted.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);

// A real message box, modal over its owner; answers the button pressed.
int MessageBox(HWND owner, const char* text, const char* caption, UINT type);

// The program's help, shown in a help window: HELP_INDEX opens it, HELP_QUIT closes it.
BOOL WinHelp(HWND window, const char* helpFile, UINT command, DWORD data);

// Procedure instances: on this system a procedure is callable as it is.
DLGPROC MakeProcInstance(DLGPROC procedure, HINSTANCE instance);
void FreeProcInstance(DLGPROC procedure);
