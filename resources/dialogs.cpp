// The main dialog's template Torvin: the gray dialog of the control pack with its 42
// controls, in dialog units, in creation and tab order.
#include <iterator>

#include "platform/dialogs/dialog_template.h"
#include "resources/resources.h"

namespace {

constexpr int NO_ID = -1;

// The control pack's shaded boxes: the low word is the box's kind.
constexpr DWORD SHADE_RECESSED = 0x8101;
constexpr DWORD SHADE_RAISED = 0x8106;

constexpr DWORD CHILD = WS_CHILD | WS_VISIBLE;
constexpr DWORD HIDDEN_CHILD = WS_CHILD;
constexpr DWORD EDIT = CHILD | WS_BORDER | WS_TABSTOP;
constexpr DWORD LABEL = CHILD | SS_LEFT | WS_GROUP;
constexpr DWORD RADIO = CHILD | BS_AUTORADIOBUTTON | WS_TABSTOP;
constexpr DWORD HIDDEN_RADIO = HIDDEN_CHILD | WS_DISABLED | BS_AUTORADIOBUTTON | WS_TABSTOP;
constexpr DWORD BITMAP_BUTTON = CHILD | BS_PUSHBUTTON | WS_TABSTOP;

constexpr DialogItemTemplate torvinItems[] = {
    {NO_ID, "BorShade", "Settings", 3, 2, 157, 124, CHILD | SHADE_RECESSED | WS_GROUP},
    {NO_ID, "BorShade", "Service", 6, 13, 150, 33, CHILD | SHADE_RAISED | WS_GROUP},
    {340, "BUTTON", "Tovo", 8, 24, 42, 10, RADIO},
    {341, "BUTTON", "DayTime", 64, 24, 40, 10, RADIO},
    {342, "BUTTON", "Time", 116, 24, 32, 10, RADIO},
    {343, "BUTTON", "Quote", 8, 34, 32, 10, HIDDEN_RADIO},
    {344, "BUTTON", "Finger", 64, 34, 41, 10, HIDDEN_RADIO},
    {345, "BUTTON", "Users", 116, 34, 32, 10, HIDDEN_RADIO},
    {NO_ID, "STATIC", "Host Address or Name", 9, 48, 81, 8, LABEL},
    // No horizontal scrolling: typing stops at the field's width.
    {101, "EDIT", "", 9, 58, 145, 12, EDIT | ES_LEFT},
    {106, "EDIT", "", 9, 82, 36, 12, EDIT | ES_RIGHT},
    {112, "EDIT", "", 57, 82, 38, 12, EDIT | ES_LEFT},
    {NO_ID, "STATIC", "Interval (Sec.)", 9, 72, 44, 8, LABEL},
    {108, "STATIC", "User to Finger", 105, 72, 48, 8, LABEL},
    {107, "EDIT", "", 105, 82, 51, 12, EDIT | ES_LEFT | ES_AUTOHSCROLL},
    {113, "STATIC", "Time Zone", 59, 72, 40, 8, LABEL},
    {132, "STATIC", "Minimize at", 10, 101, 39, 8, LABEL},
    {130, "STATIC", "hits", 67, 114, 14, 8, LABEL},
    {133, "STATIC", "Alarm at", 16, 114, 32, 8, LABEL},
    {134, "STATIC", "Hourly rate", 89, 114, 38, 8, LABEL},
    {116, "EDIT", "", 52, 100, 11, 10, EDIT | ES_LEFT},
    {118, "EDIT", "", 52, 112, 11, 10, EDIT | ES_LEFT},
    {102, "BorCheck", "Auto start ", 88, 100, 54, 10, CHILD | BS_AUTOCHECKBOX | WS_TABSTOP},
    {117, "EDIT", "", 129, 113, 25, 10, EDIT | ES_LEFT},
    {131, "STATIC", "hits", 67, 101, 13, 8, LABEL},
    {NO_ID, "BorShade", "Results", 163, 2, 157, 124, CHILD | SHADE_RECESSED | WS_GROUP},
    {120, "STATIC", "", 166, 72, 152, 51, LABEL},
    {NO_ID, "BorShade", "Winsock version", 167, 12, 150, 26, CHILD | SHADE_RAISED},
    {121, "STATIC", "", 169, 23, 145, 14, LABEL},
    {NO_ID, "BorShade", "Statistics", 167, 40, 150, 29, CHILD | SHADE_RAISED},
    {NO_ID, "STATIC", "Sent", 205, 51, 24, 8, LABEL},
    {NO_ID, "STATIC", "Received", 205, 59, 34, 8, LABEL},
    {110, "STATIC", "0", 179, 51, 22, 8, CHILD | SS_RIGHT | WS_GROUP},
    {111, "STATIC", "0", 177, 59, 24, 8, CHILD | SS_RIGHT | WS_GROUP},
    {NO_ID, "STATIC", "Time on Line", 240, 51, 42, 8, LABEL},
    {114, "STATIC", "0", 285, 51, 28, 8, LABEL},
    {135, "STATIC", "Online Charge", 240, 59, 46, 8, LABEL},
    {119, "STATIC", "", 288, 59, 27, 8, LABEL},
    {201, "BorBtn", "Button", 83, 130, 38, 19, BITMAP_BUTTON},
    {202, "BorBtn", "Button", 123, 130, 38, 19, BITMAP_BUTTON},
    {203, "BorBtn", "Button", 163, 130, 38, 19, BITMAP_BUTTON},
    {200, "BorBtn", "About", 203, 130, 38, 19, BITMAP_BUTTON},
};
static_assert(std::size(torvinItems) == 42);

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
static_assert(torvin.style == 0x90CA0040);

}  // namespace

// The strings live beside the faces they name.
extern const StringResource stringResources[];
extern const std::size_t stringResourceCount;

namespace {

constexpr NamedDialogTemplate dialogResources[] = {{"Torvin", &torvin}};

}  // namespace

const ProgramResources wendleResources = {
    .dialogs = dialogResources,
    .dialogCount = std::size(dialogResources),
    .strings = stringResources,
    .stringCount = stringResourceCount,
};
