// Basic types, messages and constants of the window system as the program sees them.
// Handles are small integers so that one fits in the low word of a message's lParam.
#pragma once

#include <cstdint>

using BOOL = std::int16_t;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint16_t;
using LONG = std::int32_t;
using WPARAM = std::uint16_t;
using LPARAM = std::int32_t;
using LRESULT = std::int32_t;
using COLORREF = std::uint32_t;

using HANDLE = std::uint16_t;
using HWND = HANDLE;
using HINSTANCE = HANDLE;
using HICON = HANDLE;
using HDC = HANDLE;
using HBRUSH = HANDLE;

// BOOL is a 16-bit integer, so a value other than 0 and 1 can arrive where a truth is meant.
// Compare with FALSE, as EnableWindow does, because a test for equality with TRUE would miss a 2.
inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

// A dialog procedure: TRUE when it handled the message.
using DLGPROC = BOOL (*)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
using TIMERPROC = void (*)(HWND window, UINT message, UINT id, DWORD time);

// The mask works on the bits, whatever the sign: an lParam of -2 is 0xFFFFFFFE, whose low word is
// 0xFFFE and high word 0xFFFF.
constexpr WORD LOWORD(LPARAM value) {
    return static_cast<WORD>(static_cast<DWORD>(value) & 0xFFFF);
}
constexpr WORD HIWORD(LPARAM value) {
    return static_cast<WORD>(static_cast<DWORD>(value) >> 16);
}
// The high word is widened to DWORD before the shift, since a WORD would be promoted to a signed
// int and 0x8000 shifted by 16 does not fit in one. A high word from 0x8000 up makes the result
// negative, yet LOWORD and HIWORD still give back both halves: MAKELONG(5, 0x8000) has the bits
// 0x80000005.
constexpr LPARAM MAKELONG(WORD low, WORD high) {
    return static_cast<LPARAM>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16));
}
// Red lies in the lowest byte and blue in the third, so RGB(0x12, 0x34, 0x56) is 0x00563412. Qt's
// QRgb has red and blue the other way round, so a colour must be taken apart with the Get
// functions below rather than passed over as a number.
constexpr COLORREF RGB(BYTE red, BYTE green, BYTE blue) {
    return static_cast<COLORREF>(red) | (static_cast<COLORREF>(green) << 8) |
           (static_cast<COLORREF>(blue) << 16);
}
constexpr BYTE GetRValue(COLORREF colour) {
    return static_cast<BYTE>(colour & 0xFF);
}
constexpr BYTE GetGValue(COLORREF colour) {
    return static_cast<BYTE>((colour >> 8) & 0xFF);
}
constexpr BYTE GetBValue(COLORREF colour) {
    return static_cast<BYTE>((colour >> 16) & 0xFF);
}

// The right and bottom edges lie one past the last pixel, so the width is right - left with
// nothing added.
struct RECT {
    int left;
    int top;
    int right;
    int bottom;
};

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
};

// Messages.
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_ICONERASEBKGND = 0x0027;
inline constexpr UINT WM_QUERYDRAGICON = 0x0037;
inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_CTLCOLOR = 0x0019;
// The button messages below are counted from here, so BM_GETCHECK is 0x0400 too: a number in this
// range has a meaning only together with the window it is sent to.
inline constexpr UINT WM_USER = 0x0400;

// WM_CTLCOLOR: the kind of control, in the high word of lParam.
inline constexpr WORD CTLCOLOR_EDIT = 1;
inline constexpr WORD CTLCOLOR_BTN = 3;
inline constexpr WORD CTLCOLOR_DLG = 4;
inline constexpr WORD CTLCOLOR_STATIC = 6;

// Button messages and states.
inline constexpr UINT BM_GETCHECK = WM_USER + 0;
inline constexpr UINT BM_SETCHECK = WM_USER + 1;
inline constexpr WPARAM BST_UNCHECKED = 0;
inline constexpr WPARAM BST_CHECKED = 1;

// ShowWindow commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_RESTORE = 9;

// GetSystemMetrics indexes.
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CXICON = 11;
inline constexpr int SM_CYICON = 12;

// Map modes.
inline constexpr int MM_TEXT = 1;

// MessageBox and MessageBeep.
inline constexpr UINT MB_OK = 0x0000;
inline constexpr UINT MB_ICONEXCLAMATION = 0x0030;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

// Keys of the keyboard, as key tables name them: a letter by its capital ('G'), a function key
// by its virtual key code; FALT with the Alt key held.
inline constexpr WORD VK_F1 = 0x70;
inline constexpr BYTE FALT = 0x10;

// WinHelp commands.
inline constexpr UINT HELP_QUIT = 0x0002;
inline constexpr UINT HELP_INDEX = 0x0003;

// Window styles used by dialog templates.
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_MINIMIZE = 0x20000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
// Two bits, one of them WS_BORDER: a test for a caption must compare both, as a window with just a
// border also gives a non-zero result under this mask.
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_GROUP = 0x00020000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;
// The same bit as WS_GROUP; whether the style belongs to a dialog or to a control decides which is
// meant.
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
inline constexpr DWORD DS_SETFONT = 0x00000040;

// Control styles (low word of a control's style).
inline constexpr DWORD BS_PUSHBUTTON = 0x0000;
// The button kinds are values, not flags: 0x0009 and 0x0003 share a bit, so compare the whole
// kind.
inline constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
inline constexpr DWORD BS_AUTORADIOBUTTON = 0x0009;
inline constexpr DWORD SS_LEFT = 0x0000;
inline constexpr DWORD SS_CENTER = 0x0001;
inline constexpr DWORD SS_RIGHT = 0x0002;
inline constexpr DWORD ES_LEFT = 0x0000;
inline constexpr DWORD ES_RIGHT = 0x0002;
inline constexpr DWORD ES_AUTOHSCROLL = 0x0080;
