// The main dialog Torvin: its procedure, its state and its commands.
#pragma once

#include "platform/windows/win_types.h"

extern HICON appIcon;   // the program icon; 0 if it could not be loaded
extern UINT timerId;    // what SetTimer answered at the last Go; never set back to 0
extern WORD autoStart;  // the Auto start box

BOOL Torvin(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Reads a field's text as the program reads numbers: leading blanks, an optional sign, the
// digits up to the first other character (none give 0); the low 16 bits count.
short ReadNumber(const char* text);

// Where the dialog opens: centred on the screen, x on a multiple of 8 pixels.
void CentreOnScreen(int screenWidth, int screenHeight, int width, int height, int* x, int* y);
