// The window system as the program calls it: windows and controls reached by handle,
// messages posted first in first out or sent at once, timers, the modal dialog, painting.
#pragma once

#include "platform/windows/win_types.h"

// Messages.
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Timers: a real timer that posts WM_TIMER with its id; at most one WM_TIMER of a timer waits
// in the queue at a time. Answers the id, or 0 when no timer could be started.
UINT SetTimer(HWND window, UINT id, UINT milliseconds, TIMERPROC procedure);
BOOL KillTimer(HWND window, UINT id);

// Dialogs and controls.
BOOL EndDialog(HWND dialog, int result);
HWND GetDlgItem(HWND dialog, int id);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);
BOOL ShowWindow(HWND window, int command);
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsIconic(HWND window);
BOOL IsWindowVisible(HWND window);
BOOL IsWindowEnabled(HWND window);

// Window texts. GetWindowText copies at most size - 1 characters and a terminator.
void SetWindowText(HWND window, const char* text);
int GetWindowText(HWND window, char* buffer, int size);
void SetDlgItemText(HWND dialog, int id, const char* text);
int GetDlgItemText(HWND dialog, int id, char* buffer, int size);

// Geometry, in pixels.
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL OffsetRect(RECT* rect, int dx, int dy);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
int GetSystemMetrics(int index);

// Painting. The device context of BeginPaint draws on the window being painted.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
int SetMapMode(HDC dc, int mode);
COLORREF SetTextColor(HDC dc, COLORREF colour);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);

// Icons: the named icon resource of the program; loading it also makes it the window icon.
HICON LoadIcon(HINSTANCE instance, const char* name);
BOOL DestroyIcon(HICON icon);

// Bells and boxes.
BOOL MessageBeep(UINT type);
int MessageBox(HWND owner, const char* text, const char* caption, UINT type);

// The program's help, shown in a help window: HELP_INDEX opens it, HELP_QUIT closes it.
BOOL WinHelp(HWND window, const char* helpFile, UINT command, DWORD data);

// Procedure instances: on this system a procedure is callable as it is.
DLGPROC MakeProcInstance(DLGPROC procedure, HINSTANCE instance);
void FreeProcInstance(DLGPROC procedure);
