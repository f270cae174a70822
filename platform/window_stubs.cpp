// Placeholders for the window operations that are still being written.
#include "platform/control_pack.h"
#include "platform/testing.h"
#include "platform/window_system.h"

// Answers the window, dialog, painting and test-helper calls with fixed results, so that code
// calling them links and runs without a window being shown. Handles are ignored and no state is
// kept between calls. Functions with a text buffer, rectangle or paint structure to fill leave it
// empty rather than unset, and OffsetRect does its full arithmetic.
BOOL EndDialog(HWND, int) { return FALSE; }
HWND GetDlgItem(HWND, int) { return 0; }
LRESULT SendDlgItemMessage(HWND, int, UINT, WPARAM, LPARAM) { return 0; }
BOOL CheckRadioButton(HWND, int, int, int) { return FALSE; }
BOOL ShowWindow(HWND, int) { return FALSE; }
BOOL EnableWindow(HWND, BOOL) { return FALSE; }
BOOL IsIconic(HWND) { return FALSE; }
BOOL IsWindowVisible(HWND) { return FALSE; }
BOOL IsWindowEnabled(HWND) { return FALSE; }
void SetWindowText(HWND, const char*) {}
int GetWindowText(HWND, char* buffer, int size)
{
    // Leaves a terminated empty text, matching the length 0 returned; a null buffer or a size of 0
    // is not touched.
    if (buffer != nullptr && size > 0) buffer[0] = '\0';
    return 0;
}
void SetDlgItemText(HWND, int, const char*) {}
int GetDlgItemText(HWND, int, char* buffer, int size)
{
    if (buffer != nullptr && size > 0) buffer[0] = '\0';
    return 0;
}
BOOL GetWindowRect(HWND, RECT* rect)
{
    *rect = {};
    return FALSE;
}
BOOL GetClientRect(HWND, RECT* rect)
{
    *rect = {};
    return FALSE;
}
BOOL OffsetRect(RECT* rect, int dx, int dy)
{
    // Opposite edges move by the same amount, so the size is kept: left 10 and right 30 with dx 5
    // become 15 and 35, still 20 wide.
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}
BOOL MoveWindow(HWND, int, int, int, int, BOOL) { return FALSE; }
int GetSystemMetrics(int) { return 0; }
HDC BeginPaint(HWND, PAINTSTRUCT* paint)
{
    *paint = {};
    return 0;
}
BOOL EndPaint(HWND, const PAINTSTRUCT*) { return TRUE; }
int SetMapMode(HDC, int) { return MM_TEXT; }
COLORREF SetTextColor(HDC, COLORREF) { return 0; }
BOOL DrawIcon(HDC, int, int, HICON) { return FALSE; }
HICON LoadIcon(HINSTANCE, const char*) { return 0; }
BOOL DestroyIcon(HICON) { return FALSE; }
BOOL MessageBeep(UINT) { return TRUE; }
// Answers at once as if OK had been pressed, without waiting for anyone.
int MessageBox(HWND, const char*, const char*, UINT) { return IDOK; }
BOOL WinHelp(HWND, const char*, UINT, DWORD) { return TRUE; }
// Hands back the procedure itself, so FreeProcInstance has nothing to release.
DLGPROC MakeProcInstance(DLGPROC procedure, HINSTANCE) { return procedure; }
void FreeProcInstance(DLGPROC) {}

BOOL PackRegister(HINSTANCE) { return TRUE; }
WORD PackGetVersion() { return 0x0200; }
int PackDialogBox(HINSTANCE, const char*, HWND, DLGPROC) { return -1; }

namespace platform::testing {
HWND CreateDialogFromTemplate(const DialogTemplate&, DLGPROC) { return 0; }
HWND CreateDialogFromResource(const char*, DLGPROC) { return 0; }
void DestroyDialog(HWND) {}
// The result pointer is not written, so a caller's variable keeps its earlier value.
bool DialogEnded(HWND, int*) { return false; }
COLORREF LastTextColour(HWND) { return 0; }
bool SaveWindowImage(HWND, const std::string&) { return false; }
int BeepCount() { return 0; }
int HelpCallCount() { return 0; }
UINT LastHelpCommand() { return 0; }
bool HelpWindowOpen() { return false; }
void SetMessageBoxHandler(std::function<int(const std::string&, const std::string&)>) {}
}  // namespace platform::testing
