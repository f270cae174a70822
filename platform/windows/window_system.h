// The window system as the program calls it: windows reached by handle, messages posted
// first in first out or sent at once, timers, showing and placing windows, icons.
#pragma once

#include "platform/windows/win_types.h"

// Messages.
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Timers: a real timer that posts WM_TIMER with its id; at most one WM_TIMER of a timer waits
// in the queue at a time. Answers the id, or 0 when no timer could be started.
UINT SetTimer(HWND window, UINT id, UINT milliseconds, TIMERPROC procedure);
BOOL KillTimer(HWND window, UINT id);

// Showing and enabling windows.
BOOL ShowWindow(HWND window, int command);
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsIconic(HWND window);
BOOL IsWindowVisible(HWND window);
BOOL IsWindowEnabled(HWND window);
// The window of the program that the person is working in (the one with the keyboard), or 0
// while that is a window of another program or none.
HWND GetActiveWindow();

// Geometry, in pixels.
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL OffsetRect(RECT* rect, int dx, int dy);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
int GetSystemMetrics(int index);

// Device contexts.
int SetMapMode(HDC dc, int mode);
COLORREF SetTextColor(HDC dc, COLORREF colour);

// Icons: the named icon resource of the program; loading it also makes it the window icon.
HICON LoadIcon(HINSTANCE instance, const char* name);
BOOL DestroyIcon(HICON icon);
