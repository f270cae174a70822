// The main dialog's template Torvin: the gray dialog of the control pack with its 42
// controls, in dialog units, in creation and tab order; and its keys.
#include <iterator>

#include "platform/dialogs/dialog_template.h"
#include "resources/control_ids.h"
#include "resources/resources.h"

namespace {

// Several controls share this id, so a lookup by id can't tell them apart. A control the program
// must read or change needs an id of its own.
constexpr int NO_ID = -1;

// The control pack's shaded boxes: the low word is the box's kind.
constexpr DWORD SHADE_RECESSED = 0x8101;
constexpr DWORD SHADE_RAISED = 0x8106;

constexpr DWORD CHILD = WS_CHILD | WS_VISIBLE;
// Without WS_VISIBLE the control is created but not drawn until something shows it.
constexpr DWORD HIDDEN_CHILD = WS_CHILD;
constexpr DWORD EDIT = CHILD | WS_BORDER | WS_TABSTOP;
// WS_GROUP makes a label start a new group, which also closes the one before it. SS_LEFT is zero
// and merely spells out the alignment.
constexpr DWORD LABEL = CHILD | SS_LEFT | WS_GROUP;
constexpr DWORD CHECK_BOX = CHILD | BS_AUTOCHECKBOX | WS_TABSTOP;
// Checking one of these unchecks the others of its group. It carries no WS_GROUP itself, so the
// group's limits come from the rows around it.
constexpr DWORD RADIO = CHILD | BS_AUTORADIOBUTTON | WS_TABSTOP;
// Hidden and disabled as well: showing such a button is not enough, it must also be enabled before
// it takes a click.
constexpr DWORD HIDDEN_RADIO = HIDDEN_CHILD | WS_DISABLED | BS_AUTORADIOBUTTON | WS_TABSTOP;
// The faces go by control id plus 1000, 3000 and 5000: Go is 201 and has bitmaps 1201, 3201 and
// 5201, and its word is string 1201. A new id therefore needs new resource numbers.
constexpr DWORD BITMAP_BUTTON = CHILD | BS_PUSHBUTTON | WS_TABSTOP;

// Row order matters beyond tabbing. The Service box opens a group and the "Host Address or Name"
// label opens the next, so the six radio rows must stay between them to exclude one another.
constexpr DialogItemTemplate torvinItems[] = {
    {NO_ID, "BorShade", "Settings", 3, 2, 157, 124, CHILD | SHADE_RECESSED | WS_GROUP},
    {NO_ID, "BorShade", "Service", 6, 13, 150, 33, CHILD | SHADE_RAISED | WS_GROUP},
    {IDC_TOVO, "BUTTON", "Tovo", 8, 24, 42, 10, RADIO},
    {IDC_DAYTIME, "BUTTON", "DayTime", 64, 24, 40, 10, RADIO},
    {IDC_TIME, "BUTTON", "Time", 116, 24, 32, 10, RADIO},
    {IDC_QUOTE, "BUTTON", "Quote", 8, 34, 32, 10, HIDDEN_RADIO},
    {IDC_FINGER, "BUTTON", "Finger", 64, 34, 41, 10, HIDDEN_RADIO},
    {IDC_USERS, "BUTTON", "Users", 116, 34, 32, 10, HIDDEN_RADIO},
    {NO_ID, "STATIC", "Host Address or Name", 9, 48, 81, 8, LABEL},
    // No horizontal scrolling: typing stops at the field's width.
    {IDC_HOST, "EDIT", "", 9, 58, 145, 12, EDIT | ES_LEFT},
    {IDC_INTERVAL, "EDIT", "", 9, 82, 36, 12, EDIT | ES_RIGHT},
    {IDC_ZONE, "EDIT", "", 57, 82, 38, 12, EDIT | ES_LEFT},
    {NO_ID, "STATIC", "Interval (Sec.)", 9, 72, 44, 8, LABEL},
    {IDC_USER_LABEL, "STATIC", "User to Finger", 105, 72, 48, 8, LABEL},
    {IDC_USER, "EDIT", "", 105, 82, 51, 12, EDIT | ES_LEFT | ES_AUTOHSCROLL},
    {IDC_ZONE_LABEL, "STATIC", "Time Zone", 59, 72, 40, 8, LABEL},
    {IDC_MINIMIZE_LABEL, "STATIC", "Minimize at", 10, 101, 39, 8, LABEL},
    {IDC_HITS_ALARM, "STATIC", "hits", 67, 114, 14, 8, LABEL},
    {IDC_ALARM_LABEL, "STATIC", "Alarm at", 16, 114, 32, 8, LABEL},
    {IDC_RATE_LABEL, "STATIC", "Hourly rate", 89, 114, 38, 8, LABEL},
    {IDC_MINIMIZE, "EDIT", "", 52, 100, 11, 10, EDIT | ES_LEFT},
    {IDC_ALARM, "EDIT", "", 52, 112, 11, 10, EDIT | ES_LEFT},
    {IDC_AUTOSTART, "BorCheck", "Auto start ", 88, 100, 54, 10, CHECK_BOX},
    {IDC_RATE, "EDIT", "", 129, 113, 25, 10, EDIT | ES_LEFT},
    {IDC_HITS_MINIMIZE, "STATIC", "hits", 67, 101, 13, 8, LABEL},
    {NO_ID, "BorShade", "Results", 163, 2, 157, 124, CHILD | SHADE_RECESSED | WS_GROUP},
    {IDC_RESULT, "STATIC", "", 166, 72, 152, 51, LABEL},
    {NO_ID, "BorShade", "Winsock version", 167, 12, 150, 26, CHILD | SHADE_RAISED},
    {IDC_WINSOCK, "STATIC", "", 169, 23, 145, 14, LABEL},
    {NO_ID, "BorShade", "Statistics", 167, 40, 150, 29, CHILD | SHADE_RAISED},
    {NO_ID, "STATIC", "Sent", 205, 51, 24, 8, LABEL},
    {NO_ID, "STATIC", "Received", 205, 59, 34, 8, LABEL},
    {IDC_SENT, "STATIC", "0", 179, 51, 22, 8, CHILD | SS_RIGHT | WS_GROUP},
    {IDC_RECEIVED, "STATIC", "0", 177, 59, 24, 8, CHILD | SS_RIGHT | WS_GROUP},
    {NO_ID, "STATIC", "Time on Line", 240, 51, 42, 8, LABEL},
    {IDC_TIME_ON_LINE, "STATIC", "0", 285, 51, 28, 8, LABEL},
    {IDC_CHARGE_LABEL, "STATIC", "Online Charge", 240, 59, 46, 8, LABEL},
    {IDC_CHARGE, "STATIC", "", 288, 59, 27, 8, LABEL},
    {IDC_GO, "BorBtn", "Button", 83, 130, 38, 19, BITMAP_BUTTON},
    {IDC_STOP, "BorBtn", "Button", 123, 130, 38, 19, BITMAP_BUTTON},
    {IDC_EXIT, "BorBtn", "Button", 163, 130, 38, 19, BITMAP_BUTTON},
    {IDC_HELP, "BorBtn", "About", 203, 130, 38, 19, BITMAP_BUTTON},
};
static_assert(std::size(torvinItems) == 42);

// Dialog units scale with the font, so another font or size resizes the whole layout. The width of
// 323 leaves 3 units beyond the Results box (163 + 157 = 320), and the height of 155 leaves 6
// below the buttons (130 + 19 = 149).
constexpr DialogTemplate torvin = {
    .className = "BorDlg_Gray",
    .caption = "Wendle",
    .fontName = "Arial",
    .pointSize = 8,
    .x = 10,
    .y = 16,
    .cx = 323,
    .cy = 155,
    .style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_SETFONT,
    .items = torvinItems,
    .itemCount = std::size(torvinItems),
};
// Pins the combined bits: 0x90000000 popup and visible, 0x00C00000 caption, 0x000A0000 system menu
// and minimise box, 0x40 DS_SETFONT.
static_assert(torvin.style == 0x90CA0040);

}  // namespace

extern const NamedDialogTemplate dialogResources[] = {{"Torvin", &torvin}};
// The header declares the array without a bound, so its size can be taken only here. Being a
// constant, it is set before table.cpp copies it at start-up, whatever the link order.
extern const std::size_t dialogResourceCount = std::size(dialogResources);

// Torvin's keys: each presses its button as a click does, and nothing on the faces shows them.
extern const KeyResource keyResources[] = {
    {&torvin, FALT, 'G', IDC_GO},   {&torvin, FALT, 'S', IDC_STOP}, {&torvin, FALT, 'X', IDC_EXIT},
    {&torvin, FALT, 'H', IDC_HELP}, {&torvin, 0, VK_F1, IDC_HELP},
};
extern const std::size_t keyResourceCount = std::size(keyResources);
