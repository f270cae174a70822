// The main dialog Torvin: the procedure that answers its messages and runs its commands.
#include "app/main_dialog.h"

HWND mainDialog;
HICON appIcon;
UINT timerId;
short minimizeAt;
short alarmAt;
WORD autoStart;
float hourlyRate;

BOOL Torvin(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

short ReadNumber(const char*) {
    return 0;
}
