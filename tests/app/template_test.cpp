// The dialog template Torvin, control by control, and the dialog built from it.
#include <cmath>
#include <cstdio>

#include "platform/dialogs/dialog_calls.h"
#include "platform/dialogs/dialog_template.h"
#include "platform/windows/window_system.h"
#include "torvin_fixture.h"

namespace apptest {
namespace {

// The layout as a person reads it: id (- for none), class, text, position, size, and the
// controls that start hidden or disabled.
const char* const layout[] = {
    "- BorShade \"Settings\" 3,2 157x124",
    "- BorShade \"Service\" 6,13 150x33",
    "340 BUTTON \"Tovo\" 8,24 42x10",
    "341 BUTTON \"DayTime\" 64,24 40x10",
    "342 BUTTON \"Time\" 116,24 32x10",
    "343 BUTTON \"Quote\" 8,34 32x10 hidden disabled",
    "344 BUTTON \"Finger\" 64,34 41x10 hidden disabled",
    "345 BUTTON \"Users\" 116,34 32x10 hidden disabled",
    "- STATIC \"Host Address or Name\" 9,48 81x8",
    "101 EDIT \"\" 9,58 145x12",
    "106 EDIT \"\" 9,82 36x12",
    "112 EDIT \"\" 57,82 38x12",
    "- STATIC \"Interval (Sec.)\" 9,72 44x8",
    "108 STATIC \"User to Finger\" 105,72 48x8",
    "107 EDIT \"\" 105,82 51x12",
    "113 STATIC \"Time Zone\" 59,72 40x8",
    "132 STATIC \"Minimize at\" 10,101 39x8",
    "130 STATIC \"hits\" 67,114 14x8",
    "133 STATIC \"Alarm at\" 16,114 32x8",
    "134 STATIC \"Hourly rate\" 89,114 38x8",
    "116 EDIT \"\" 52,100 11x10",
    "118 EDIT \"\" 52,112 11x10",
    "102 BorCheck \"Auto start \" 88,100 54x10",
    "117 EDIT \"\" 129,113 25x10",
    "131 STATIC \"hits\" 67,101 13x8",
    "- BorShade \"Results\" 163,2 157x124",
    "120 STATIC \"\" 166,72 152x51",
    "- BorShade \"Winsock version\" 167,12 150x26",
    "121 STATIC \"\" 169,23 145x14",
    "- BorShade \"Statistics\" 167,40 150x29",
    "- STATIC \"Sent\" 205,51 24x8",
    "- STATIC \"Received\" 205,59 34x8",
    "110 STATIC \"0\" 179,51 22x8",
    "111 STATIC \"0\" 177,59 24x8",
    "- STATIC \"Time on Line\" 240,51 42x8",
    "114 STATIC \"0\" 285,51 28x8",
    "135 STATIC \"Online Charge\" 240,59 46x8",
    "119 STATIC \"\" 288,59 27x8",
    "201 BorBtn \"Button\" 83,130 38x19",
    "202 BorBtn \"Button\" 123,130 38x19",
    "203 BorBtn \"Button\" 163,130 38x19",
    "200 BorBtn \"About\" 203,130 38x19",
};

// Writes a control in the exact form of a layout line, spaces included, so that the two can be
// compared as strings. Control 343, not visible and disabled, becomes: 343 BUTTON "Quote" 8,34
// 32x10 hidden disabled.
std::string Describe(const DialogItemTemplate& item) {
    std::string id = item.id < 0 ? "-" : std::to_string(item.id);
    // Four 32-bit numbers of at most 11 characters, four separators and the closing null take 49
    // bytes, so the text is not cut.
    char place[64];
    std::snprintf(place, sizeof place, " %d,%d %dx%d", item.x, item.y, item.cx, item.cy);
    std::string text = id + " " + item.className + " \"" + item.text + "\"" + place;
    // Hidden is the absence of a style bit and disabled the presence of one, hence the opposite
    // tests. Their order must stay as in the layout lines.
    if ((item.style & WS_VISIBLE) == 0) text += " hidden";
    if ((item.style & WS_DISABLED) != 0) text += " disabled";
    return text;
}

// Looks the template up under odd capitals, so the tests that use it also need a lookup that
// ignores case. It throws because a function that returns a reference cannot use ASSERT;
// GoogleTest reports the exception as a failure of the calling test.
const DialogTemplate& Torvin() {
    const DialogTemplate* found = FindDialogResource("torVIN");
    if (found == nullptr) throw std::runtime_error("no template Torvin");
    return *found;
}

TEST(Template, DialogIsTheGrayPackDialogInArial) {
    const DialogTemplate& dialog = Torvin();
    EXPECT_STREQ(dialog.className, "BorDlg_Gray");
    EXPECT_STREQ(dialog.caption, "Wendle");
    EXPECT_STREQ(dialog.fontName, "Arial");
    EXPECT_EQ(dialog.pointSize, 8);
    EXPECT_EQ((std::vector<int>{dialog.x, dialog.y, dialog.cx, dialog.cy}),
              (std::vector<int>{10, 16, 323, 155}));
    // The whole style word is compared, so a single bit added or lost fails.
    EXPECT_EQ(dialog.style, 0x90CA0040u);
    // The caption is not a resource name: a lookup by it must find nothing and answer null.
    EXPECT_EQ(FindDialogResource("Wendle"), nullptr);
}

TEST(Template, EveryControlIsInItsPlaceInItsOrder) {
    const DialogTemplate& dialog = Torvin();
    // This must stop the test on a mismatch, since the loop uses one index for both arrays and
    // could run past the end of layout.
    ASSERT_EQ(dialog.itemCount, std::size(layout));
    // Comparing by position makes the order part of the check: two controls swapped in the
    // template fail twice.
    for (std::size_t i = 0; i < dialog.itemCount; ++i)
        EXPECT_EQ(Describe(dialog.items[i]), layout[i]) << "control " << i;
}

TEST(Template, ControlsHaveTheStylesOfTheirKind) {
    // Style bits a control needs and bits it may not have. Host, 101, must lack ES_AUTOHSCROLL,
    // while the user field, 107, must have it.
    struct Row {
        int id;
        DWORD mustHave;
        DWORD mustNotHave;
    };
    const Row rows[] = {
        {340, BS_AUTORADIOBUTTON | WS_TABSTOP | WS_CHILD, 0},
        {345, BS_AUTORADIOBUTTON | WS_TABSTOP | WS_DISABLED, WS_VISIBLE},
        {101, WS_BORDER | WS_TABSTOP, ES_AUTOHSCROLL},
        {106, WS_BORDER | WS_TABSTOP | ES_RIGHT, 0},
        {107, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0},
        {102, BS_AUTOCHECKBOX | WS_TABSTOP, 0},
        {110, SS_RIGHT | WS_GROUP, 0},
        {120, WS_GROUP, SS_RIGHT | SS_CENTER},
        {201, WS_TABSTOP, 0},
    };
    const DialogTemplate& dialog = Torvin();
    for (const Row& row : rows) {
        const DialogItemTemplate* item = nullptr;
        for (std::size_t i = 0; i < dialog.itemCount; ++i)
            if (dialog.items[i].id == row.id) item = &dialog.items[i];
        ASSERT_NE(item, nullptr) << row.id;
        // Compares with the full mask, not with zero: BS_AUTORADIOBUTTON is made of more than one
        // bit, and a nonzero result could come from just one of them.
        EXPECT_EQ(item->style & row.mustHave, row.mustHave) << row.id;
        // A row with 0 here forbids nothing and passes.
        EXPECT_EQ(item->style & row.mustNotHave, 0u) << row.id;
    }
    // The shaded boxes: recessed for the two big ones, raised inside them.
    const WORD shades[] = {0x8101, 0x8106, 0x8101, 0x8106, 0x8106};
    std::vector<WORD> found;
    // The boxes have no id of their own, so they are picked by class. They come in template order:
    // Settings, Service, Results, Winsock version, Statistics.
    for (std::size_t i = 0; i < dialog.itemCount; ++i)
        if (std::string(dialog.items[i].className) == "BorShade")
            found.push_back(LOWORD(static_cast<LPARAM>(dialog.items[i].style)));
    // Only the low 16 bits of each style were collected, so general window bits such as WS_VISIBLE
    // play no part. Comparing whole vectors also fixes the number of boxes at five.
    EXPECT_EQ(found, std::vector<WORD>(std::begin(shades), std::end(shades)));
}

using BuiltDialog = TorvinTest;

TEST_F(BuiltDialog, EachControlStandsAtItsConvertedRectangle) {
    Open();
    RECT client;
    GetClientRect(dialog, &client);
    // 323 and 155 are the template's width and height in dialog units, so these are pixels per
    // unit. A client area 646 pixels wide would give 2.0.
    const double unitX = (client.right - client.left) / 323.0;
    const double unitY = (client.bottom - client.top) / 155.0;
    // Guards the checks below: with a scale near zero, controls piled on one spot would pass as
    // well placed.
    ASSERT_GT(unitX, 1.0);
    ASSERT_GT(unitY, 1.0);

    // Measured from the Tovo button, since only controls with an id can be reached.
    const DialogTemplate& dialogTemplate = Torvin();
    RECT tovo;
    // Window rectangles are in screen coordinates. Taking differences from one control cancels the
    // dialog's own position and frame.
    GetWindowRect(GetDlgItem(dialog, IDC_TOVO), &tovo);
    constexpr double slack = 2.0;  // pixels lost to rounding
    for (std::size_t i = 0; i < dialogTemplate.itemCount; ++i) {
        const DialogItemTemplate& item = dialogTemplate.items[i];
        // Controls without an id are skipped here; their places are checked only in the template,
        // by the layout test.
        if (item.id < 0) continue;
        const HWND control = GetDlgItem(dialog, item.id);
        ASSERT_NE(control, 0) << "control " << item.id << " was not created";
        RECT at;
        GetWindowRect(control, &at);
        // Tovo stands at 8,24 in the template, so those numbers are its origin and must change if
        // it moves. Control 101 at 9,58 should lie 1 unit to the right and 34 units below it.
        EXPECT_NEAR(at.left - tovo.left, (item.x - 8) * unitX, slack) << item.id;
        EXPECT_NEAR(at.top - tovo.top, (item.y - 24) * unitY, slack) << item.id;
        // Sizes need no origin, only the scale.
        EXPECT_NEAR(at.right - at.left, item.cx * unitX, slack) << item.id;
        EXPECT_NEAR(at.bottom - at.top, item.cy * unitY, slack) << item.id;
    }
}

}  // namespace
}  // namespace apptest
