// The main dialog Torvin: initialisation, the Go, Stop, Exit and Help commands, the service
// buttons that show the fields their service needs, the minimised icon and the colour of the
// result line. Ticks and socket events are handed to the probe cycle.
#include "app/main_dialog.h"

#include <limits>

#include "app/fields.h"
#include "app/notices.h"
#include "app/probe_cycle.h"
#include "app/settings.h"
#include "app/version.h"
#include "app/wendle.h"
#include "platform/dialogs/dialog_calls.h"
#include "platform/system/beep.h"
#include "platform/windows/window_system.h"
#include "probes/characters.h"
#include "probes/dialog_state.h"
#include "probes/probe_connection.h"
#include "probes/services.h"
#include "probes/time_units.h"
#include "resources/control_ids.h"

HICON appIcon;
UINT timerId;
WORD autoStart;

namespace {

short minimizeAt;  // the GoMin field at the last Go
short alarmAt;     // the Alarm field at the last Go, 0 if not above 0
float hourlyRate;  // the hourly rate field at the last Go, 0 if not above 0

constexpr const char* CAPTION = WENDLE_CAPTION;
constexpr const char* HELP_FILE = "WENDLE.HLP";
constexpr UINT TICK_TIMER = 1;
constexpr UINT TICK_MILLISECONDS = 1000;

constexpr COLORREF ERROR_COLOUR = RGB(255, 0, 0);
constexpr COLORREF RESULT_COLOUR = RGB(0, 0, 255);

// Go disables these and Stop enables them again, in this order.
constexpr int cycleControls[] = {IDC_GO,    IDC_TOVO,    IDC_FINGER, IDC_TIME,
                                 IDC_QUOTE, IDC_DAYTIME, IDC_USERS};

// Settings the user cannot see; they are still loaded, read at Go and saved.
constexpr int hiddenControls[] = {IDC_RATE,          IDC_RATE_LABEL, IDC_CHARGE,
                                  IDC_CHARGE_LABEL,  IDC_ALARM,      IDC_ALARM_LABEL,
                                  IDC_HITS_ALARM,    IDC_MINIMIZE,   IDC_MINIMIZE_LABEL,
                                  IDC_HITS_MINIMIZE, IDC_AUTOSTART};

// A decimal number as a person types it: leading blanks, an optional sign, digits with an
// optional decimal point and exponent. No number gives 0. Read by hand because the C
// library's reading follows the locale's decimal point, and the rate is typed with a dot.
float ReadRate(const char* text) {
    while (IsBlank(*text)) ++text;
    double sign = 1;
    if (*text == '+' || *text == '-') sign = *text++ == '-' ? -1 : 1;

    double value = 0;
    bool anyDigit = false;
    for (; IsDigit(*text); ++text, anyDigit = true) value = value * 10 + (*text - '0');
    if (*text == '.') {
        double scale = 1;
        for (++text; IsDigit(*text); ++text, anyDigit = true) {
            scale /= 10;
            value += (*text - '0') * scale;
        }
    }
    if (!anyDigit) return 0;

    if (*text == 'e' || *text == 'E') {
        const char* exponentText = text + 1;
        bool negative = false;
        if (*exponentText == '+' || *exponentText == '-') negative = *exponentText++ == '-';
        if (IsDigit(*exponentText)) {
            int exponent = 0;
            for (; IsDigit(*exponentText) && exponent < 1000; ++exponentText)
                exponent = exponent * 10 + (*exponentText - '0');
            for (int i = 0; i < exponent; ++i) value = negative ? value / 10 : value * 10;
        }
    }
    // A rate beyond the float range is taken as the largest one, never as infinity.
    if (value > std::numeric_limits<float>::max()) value = std::numeric_limits<float>::max();
    return static_cast<float>(sign * value);
}

void EnableCycleControls(BOOL enable) {
    for (int id : cycleControls) EnableWindow(GetDlgItem(mainDialog, id), enable);
}

void ShowControl(int id, int command) {
    ShowWindow(GetDlgItem(mainDialog, id), command);
}

void InitialiseDialog(HWND dialog) {
    mainDialog = dialog;
    appIcon = LoadIcon(appInstance, "WENDLE");
    SetWindowText(dialog, CAPTION);
    for (int id : hiddenControls) ShowControl(id, SW_HIDE);
    SetDlgItemText(dialog, IDC_WINSOCK, wsaData.szDescription);

    RECT window;
    GetWindowRect(dialog, &window);
    OffsetRect(&window, -window.left, -window.top);
    int x = 0;
    int y = 0;
    CentreOnScreen(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), window.right,
                   window.bottom, &x, &y);
    MoveWindow(dialog, x, y, window.right, window.bottom, FALSE);

    LoadSettings();
}

void Go(HWND dialog) {
    EnableCycleControls(FALSE);
    sentCount = 0;
    receivedCount = 0;
    // A new run asks the time service again, whatever it answered in the last, and tells the
    // desktop again what the last one told it.
    ForgetClockRefusal();
    ForgetNotices();

    char text[LONGEST_FIELD_CHARS + 1];
    GetDlgItemText(dialog, IDC_INTERVAL, text, FieldChars(IDC_INTERVAL) + 1);
    secondsOnLine = 0;
    probeInterval = ReadNumber(text);

    timerId = SetTimer(dialog, TICK_TIMER, TICK_MILLISECONDS, nullptr);
    // The first tick follows as soon as Go has finished, with the rate set below.
    PostMessage(dialog, WM_TIMER, 0, 0);

    GetDlgItemText(dialog, IDC_MINIMIZE, text, FieldChars(IDC_MINIMIZE) + 1);
    minimizeAt = ReadNumber(text);
    if (minimizeAt <= 0) ShowWindow(dialog, SW_MINIMIZE);

    GetDlgItemText(dialog, IDC_ALARM, text, FieldChars(IDC_ALARM) + 1);
    alarmAt = ReadNumber(text);
    if (alarmAt <= 0) alarmAt = 0;

    GetDlgItemText(dialog, IDC_RATE, text, FieldChars(IDC_RATE) + 1);
    hourlyRate = ReadRate(text);
    if (hourlyRate > 0) {
        ratePerSecond = hourlyRate / static_cast<float>(SECONDS_PER_HOUR);
    } else {
        hourlyRate = 0;
        ratePerSecond = 0;
    }

    SaveGoSettings();
}

void Stop(HWND dialog) {
    // timerId is never set back, so once Go has run every Stop beeps.
    if (timerId != 0) {
        KillTimer(dialog, timerId);
        MessageBeep(MB_ICONEXCLAMATION);
    }
    // Stop can run inside a tick whose lookup or connect waits: that open ends at once, and
    // its failure belongs to the cycle stopped here.
    AbandonProbeOpen();
    ClosePendingProbes();
    EnableCycleControls(TRUE);
    ShowWindow(dialog, SW_RESTORE);
}

void Exit(HWND dialog) {
    // A second Exit, posted by a second close before the first ended the dialog, finds the
    // dialog let go and must not save its empty fields over the settings.
    if (mainDialog == 0) return;
    // Exit can run inside a tick whose lookup or connect waits; the dialog can only end once
    // that tick has returned, so its call is cancelled rather than waited out.
    if (WSAIsBlocking()) WSACancelBlockingCall();
    KillTimer(dialog, timerId);
    WinHelp(dialog, HELP_FILE, HELP_QUIT, 0);
    if (appIcon != 0) DestroyIcon(appIcon);
    ClosePendingProbes();
    SaveExitSettings();
    EndDialog(dialog, 1);
    // The program is done with its dialog: the tick that the cancel unwinds finds none, so
    // its failed open shows nothing and posts no Stop.
    mainDialog = 0;
}

// Only the time zone (Time) and the user (Finger) belong to a service.
void ShowServiceFields(int service) {
    if (service == IDC_TIME) {
        ShowControl(IDC_USER, SW_HIDE);
        ShowControl(IDC_USER_LABEL, SW_HIDE);
        ShowControl(IDC_ZONE, SW_SHOW);
        ShowControl(IDC_ZONE_LABEL, SW_SHOW);
    } else if (service == IDC_FINGER) {
        ShowControl(IDC_ZONE, SW_HIDE);
        ShowControl(IDC_ZONE_LABEL, SW_HIDE);
        ShowControl(IDC_USER, SW_SHOW);
        ShowControl(IDC_USER_LABEL, SW_SHOW);
    } else {
        ShowControl(IDC_ZONE, SW_HIDE);
        ShowControl(IDC_ZONE_LABEL, SW_HIDE);
        ShowControl(IDC_USER, SW_HIDE);
        ShowControl(IDC_USER_LABEL, SW_HIDE);
    }
}

BOOL Command(HWND dialog, WPARAM id) {
    switch (id) {
        case IDC_HELP:
            WinHelp(dialog, HELP_FILE, HELP_INDEX, 0);
            return TRUE;
        case IDC_GO:
            Go(dialog);
            return TRUE;
        case IDC_STOP:
            Stop(dialog);
            return TRUE;
        case IDC_EXIT:
            Exit(dialog);
            return TRUE;
        case IDC_TOVO:
        case IDC_DAYTIME:
        case IDC_TIME:
        case IDC_QUOTE:
        case IDC_FINGER:
        case IDC_USERS:
            ShowServiceFields(id);
            return FALSE;
        default:
            return FALSE;  // among them Enter (1) and Esc (2)
    }
}

void PaintMinimised(HWND dialog) {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(dialog, &paint);
    if (IsIconic(dialog) && appIcon != 0) {
        SetMapMode(dc, MM_TEXT);
        RECT client;
        GetClientRect(dialog, &client);
        const int x = (client.right - client.left - GetSystemMetrics(SM_CXICON)) >> 1;
        const int y = (client.bottom - client.top - GetSystemMetrics(SM_CYICON)) >> 1;
        DrawIcon(dc, x, y, appIcon);
    }
    EndPaint(dialog, &paint);
}

}  // namespace

void CentreOnScreen(int screenWidth, int screenHeight, int width, int height, int* x, int* y) {
    // Clearing the low three bits after adding 4 puts the window on a multiple of 8 pixels.
    *x = ((screenWidth - width) / 2 + 4) & ~7;
    *y = (screenHeight - height) / 2;
}

short ReadNumber(const char* text) {
    while (IsBlank(*text)) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    // Unsigned, so that a long run of digits wraps instead of overflowing; the low 16 bits
    // are what counts.
    unsigned value = 0;
    for (; IsDigit(*text); ++text) value = value * 10u + static_cast<unsigned>(*text - '0');
    if (negative) value = 0u - value;
    return static_cast<short>(static_cast<WORD>(value & 0xFFFFu));
}

BOOL Torvin(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            InitialiseDialog(dialog);
            // wParam is a window handle here, not a command id.
            return FALSE;
        case WM_COMMAND:
            return Command(dialog, wParam);
        case WM_TIMER:
            ProbeTick();
            return FALSE;
        case WM_SOCKET_NOTIFY:
            DispatchSocketNotify(WSAGETSELECTEVENT(lParam));
            return FALSE;
        case WM_CLOCK_NOTIFY:
            ReadClockAnswer(static_cast<int>(lParam));
            TellClockAnswer();
            return FALSE;
        case WM_CLOSE:
            // Through Exit, so that closing the window saves the settings too.
            PostMessage(dialog, WM_COMMAND, static_cast<WPARAM>(IDC_EXIT), 0);
            return FALSE;
        case WM_PAINT:
            PaintMinimised(dialog);
            return FALSE;
        case WM_ERASEBKGND:
            if (IsIconic(dialog) && appIcon != 0) {
                SendMessage(dialog, WM_ICONERASEBKGND, wParam, 0);
                return TRUE;
            }
            return FALSE;
        case WM_QUERYDRAGICON:
            return static_cast<BOOL>(appIcon);
        case WM_CTLCOLOR:
            if (LOWORD(lParam) == GetDlgItem(dialog, IDC_RESULT)) {
                SetTextColor(static_cast<HDC>(wParam),
                             resultIsError ? ERROR_COLOUR : RESULT_COLOUR);
                // Handled: the text colour stands and the dialog's background shows behind it.
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}
