// Dialogs built from a template of the test's own: where the controls land, which flags they
// keep, what a person's keys and clicks send to the dialog procedure, and how the result
// line is coloured and shown.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QImage>
#include <QKeyEvent>
#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/control_pack/face_fitting.h"
#include "platform/dialogs/dialog_calls.h"
#include "platform/dialogs/dialog_units.h"
#include "platform/dialogs/dialog_window.h"
#include "platform/dialogs/testing/hooks.h"
#include "platform/windows/testing/hooks.h"
#include "platform/windows/window_system.h"

namespace {

// Creates a real dialog from a template and drives it from both sides: through window calls, as a
// program would, and through Qt key events and clicks, as a person would. TestProcedure writes
// what it receives into the global state, and the fixture resets that state before creating the
// dialog and drops the start-up messages afterwards, so a test sees only the commands it caused
// itself. Later parts check that control texts keep their bytes through setting and typing, and
// compare rendered images for colour, markup and button faces. Tests of the unit arithmetic and
// the font need no dialog.
constexpr int radioOne = 301, radioTwo = 302, radioHidden = 303, radioOtherGroup = 304;
constexpr int fixedField = 101, scrollingField = 107, resultLine = 120, goButton = 201;
constexpr int autoBox = 102;

constexpr DWORD child = WS_CHILD | WS_VISIBLE;

// A radio group runs from an item with WS_GROUP up to the next one that has it. One, Two and Three
// therefore belong together and Other starts a group of its own. Three lacks WS_VISIBLE and is
// disabled, which gives the arrow keys something to skip. The two edit fields differ in
// ES_AUTOHSCROLL, and only the first has the Host text above it: Host spans x 8 to 48, and the
// second field starts at 60.
const DialogItemTemplate testItems[] = {
    {-1, "BorShade", "Service", 4, 2, 120, 40, child | WS_GROUP | 0x06},
    {radioOne, "BUTTON", "One", 8, 14, 36, 10, child | WS_TABSTOP | BS_AUTORADIOBUTTON},
    {radioTwo, "BUTTON", "Two", 46, 14, 36, 10, child | WS_TABSTOP | BS_AUTORADIOBUTTON},
    {radioHidden, "BUTTON", "Three", 84, 14, 36, 10,
     WS_CHILD | WS_DISABLED | WS_TABSTOP | BS_AUTORADIOBUTTON},
    {-1, "STATIC", "Host", 8, 46, 40, 8, child | WS_GROUP | SS_LEFT},
    {fixedField, "EDIT", "", 8, 56, 40, 12, child | WS_BORDER | WS_TABSTOP},
    {scrollingField, "EDIT", "", 60, 56, 40, 12, child | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
    {radioOtherGroup, "BUTTON", "Other", 8, 72, 40, 10,
     child | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON},
    {resultLine, "STATIC", "", 130, 4, 110, 40, child | WS_GROUP | SS_LEFT},
    {autoBox, "BorCheck", "Auto start", 130, 50, 60, 10, child | WS_TABSTOP},
    {goButton, "BorBtn", "Button", 130, 64, 38, 19, child | WS_TABSTOP},
};

const DialogTemplate testTemplate = {
    "BorDlg_Gray",
    "Test dialog",
    "Arial",
    8,
    10,
    10,
    250,
    90,
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_SETFONT,
    testItems,
    std::size(testItems)};

// The lParam is left out; the tests compare only the message and its wParam, which for WM_COMMAND
// is expected to equal the control id.
struct Seen {
    UINT message;
    WPARAM wParam;
};

// The two flags start at the opposite of what the tests expect, so a WM_INITDIALOG that never
// arrives fails instead of passing unnoticed.
struct ProcedureState {
    std::vector<Seen> seen;
    int colourRequests = 0;
    bool visibleAtInit = true;
    bool controlsAtInit = false;
};

// Global because the dialog procedure is a plain function that is given no pointer to the fixture.
// It serves one dialog at a time.
ProcedureState state;

// Records WM_INITDIALOG, WM_COMMAND and WM_CLOSE in order of arrival and answers FALSE even to
// those, so whatever follows is the dialog's default behaviour. Colour requests are only counted,
// since their number depends on how often the dialog paints.
BOOL TestProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            state.visibleAtInit = IsWindowVisible(dialog) != FALSE;
            state.controlsAtInit = GetDlgItem(dialog, goButton) != 0;
            break;
        case WM_CTLCOLOR:
            // The low word of lParam holds the handle of the control asking, and wParam is the
            // device context that takes the colour.
            if (LOWORD(lParam) == GetDlgItem(dialog, resultLine)) {
                ++state.colourRequests;
                SetTextColor(wParam, RGB(255, 0, 0));
                return TRUE;
            }
            // Other controls get no answer and so keep their default colour, which the result line
            // test relies on.
            return FALSE;
        case WM_COMMAND:
        case WM_CLOSE:
            break;
        default:
            return FALSE;
    }
    state.seen.push_back({message, wParam});
    return FALSE;
}

class Dialog : public ::testing::Test {
   protected:
    void SetUp() override {
        // Must come before the creation, since WM_INITDIALOG arrives while the dialog is being
        // built.
        state = ProcedureState{};
        dialog = platform::testing::CreateDialogFromTemplate(testTemplate, TestProcedure);
        ASSERT_NE(dialog, 0);
        platform::testing::ProcessMessages(500);
        // Drops only the message list. The flags taken at WM_INITDIALOG have to survive for the
        // test of the template flags.
        state.seen.clear();
    }
    void TearDown() override { platform::testing::DestroyDialog(dialog); }

    // The id must belong to an item of the template, because the lookup's result is used without a
    // check.
    QWidget* widgetOf(int id) {
        return platform::FindWindowObject(GetDlgItem(dialog, id))->widget();
    }
    QWidget* dialogWidget() { return platform::FindWindowObject(dialog)->widget(); }
    // Sends a press and a release straight to the target, whichever widget has the focus, and
    // returns once both are handled. A field inserts the text, not the key, so a letter needs
    // both. Qt passes a key that the target ignores on to its parent.
    void press(QWidget* target, Qt::Key key, const QString& text = QString()) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &up);
    }
    // Gives the wParam of each WM_COMMAND since the list was last cleared, in order and with
    // repeats, so a command sent twice shows.
    std::vector<WPARAM> commands() const {
        std::vector<WPARAM> ids;
        for (const Seen& seen : state.seen) {
            if (seen.message == WM_COMMAND) ids.push_back(seen.wParam);
        }
        return ids;
    }

    HWND dialog = 0;
};

// Horizontal units are quarters of the base width and vertical ones eighths of the base height.
// With 6 by 13, a width of 323 gives 323 * 6 / 4 = 484.5, rounded up to 485, and a height of 19
// gives 19 * 13 / 8 = 30.875, rounded to 31.
TEST(DialogUnits, ScaleWithTheFontsBaseUnits) {
    struct Row {
        const char* name;
        int x, y, cx, cy;
        QRect pixels;
    } rows[] = {
        {"Origin", 0, 0, 0, 0, QRect(0, 0, 0, 0)},
        {"WholeDialogRoundsHalvesUp", 0, 0, 323, 155, QRect(0, 0, 485, 252)},
        {"QuarterAndEighthSteps", 4, 8, 38, 19, QRect(6, 13, 57, 31)},
    };
    const platform::BaseUnits units{6, 13};
    for (const Row& row : rows) {
        EXPECT_EQ(platform::DialogUnitsToPixels(units, row.x, row.y, row.cx, row.cy), row.pixels)
            << row.name;
    }
}

// QFontInfo reports the font really chosen, not the one asked for, so this fails where Liberation
// Sans is not installed. The base units are checked as ranges to allow for small differences in
// measured metrics.
TEST(DialogUnits, TemplateFontIsArialsMetricTwin) {
    const QFont font = platform::TemplateFont("Arial", 8);
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Liberation Sans"));
    const platform::BaseUnits units = platform::FontBaseUnits(font);
    EXPECT_GE(units.x, 5);
    EXPECT_LE(units.x, 7);
    EXPECT_GE(units.y, 11);
    EXPECT_LE(units.y, 14);
}

TEST_F(Dialog, ControlsLandAtTheirTemplateRectangles) {
    // The expected rectangles use units measured from the dialog's own font, so the test holds
    // whatever those units turn out to be.
    const platform::BaseUnits units = platform::FontBaseUnits(dialogWidget()->font());
    EXPECT_EQ(dialogWidget()->size(),
              platform::DialogUnitsToPixels(units, 0, 0, testTemplate.cx, testTemplate.cy).size());
    for (const DialogItemTemplate& item : testItems) {
        // Items with id -1 share that id and can't be told apart by GetDlgItem.
        if (item.id < 0) continue;
        EXPECT_EQ(widgetOf(item.id)->geometry(),
                  platform::DialogUnitsToPixels(units, item.x, item.y, item.cx, item.cy))
            << "control " << item.id;
    }
}

// The first two checks read flags stored during creation; the others ask the windows as they are
// now. The last four calls show that a control created hidden and disabled can still be shown and
// enabled later.
TEST_F(Dialog, FlagsOfTheTemplateAreKept) {
    EXPECT_TRUE(state.controlsAtInit) << "WM_INITDIALOG came before the controls existed";
    EXPECT_FALSE(state.visibleAtInit) << "the dialog was shown before WM_INITDIALOG";
    EXPECT_TRUE(IsWindowVisible(dialog));
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, radioOne)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, radioOne)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, radioHidden)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, radioHidden)));
    EXPECT_EQ(GetDlgItem(dialog, 999), 0);
    ShowWindow(GetDlgItem(dialog, radioHidden), SW_SHOW);
    EnableWindow(GetDlgItem(dialog, radioHidden), TRUE);
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, radioHidden)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, radioHidden)));
}

TEST_F(Dialog, MinimiseAndRestore) {
    ShowWindow(dialog, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(dialog));
    ShowWindow(dialog, SW_RESTORE);
    EXPECT_FALSE(IsIconic(dialog));
    EXPECT_TRUE(IsWindowVisible(dialog));
}

TEST_F(Dialog, FieldsAreNamedByTheTextAboveThem) {
    EXPECT_EQ(widgetOf(fixedField)->accessibleName(), QStringLiteral("Host"));
    EXPECT_EQ(widgetOf(scrollingField)->accessibleName(), QString())
        << "a field took a label that does not lie above it";
}

// Other is checked first, so that a change reaching beyond the group would clear it and be
// noticed.
TEST_F(Dialog, RadioButtonsCheckWithinTheirGroupOnly) {
    SendDlgItemMessage(dialog, radioOtherGroup, BM_SETCHECK, BST_CHECKED, 0);
    CheckRadioButton(dialog, radioOne, radioHidden, radioOne);
    static_cast<QAbstractButton*>(widgetOf(radioTwo))->click();
    static_cast<QAbstractButton*>(widgetOf(radioTwo))->click();
    EXPECT_EQ(SendDlgItemMessage(dialog, radioOne, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendDlgItemMessage(dialog, radioTwo, BM_GETCHECK, 0, 0), BST_CHECKED)
        << "a second click unchecked the radio button";
    EXPECT_EQ(SendDlgItemMessage(dialog, radioOtherGroup, BM_GETCHECK, 0, 0), BST_CHECKED)
        << "a click reached into the next group";
    // Both clicks send a command, even the one that changes nothing, while BM_SETCHECK and
    // CheckRadioButton send none.
    EXPECT_EQ(commands(), (std::vector<WPARAM>{radioTwo, radioTwo}));
    // A program can check the hidden, disabled button by its id, and doing so clears the visible
    // one.
    CheckRadioButton(dialog, radioOne, radioHidden, radioHidden);
    EXPECT_EQ(SendDlgItemMessage(dialog, radioTwo, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendDlgItemMessage(dialog, radioHidden, BM_GETCHECK, 0, 0), BST_CHECKED);
}

TEST_F(Dialog, ArrowsCheckTheNextRadioButtonOfTheGroupAndTabLeavesIt) {
    CheckRadioButton(dialog, radioOne, radioHidden, radioOne);
    widgetOf(radioOne)->setFocus();
    // The dialog remembers its focus widget even while its window is not the active one, so this
    // doesn't depend on the desktop giving it the focus.
    const auto focused = [&] { return dialogWidget()->focusWidget(); };
    const auto checked = [&](int id) {
        return SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED;
    };
    press(widgetOf(radioOne), Qt::Key_Right);
    EXPECT_EQ(focused(), widgetOf(radioTwo));
    EXPECT_TRUE(checked(radioTwo));
    EXPECT_FALSE(checked(radioOne));
    // Three comes next but is hidden, so the arrow wraps round to One. Left from One then wraps
    // the other way to Two.
    press(widgetOf(radioTwo), Qt::Key_Down);
    EXPECT_EQ(focused(), widgetOf(radioOne)) << "the arrow did not skip the hidden button and "
                                                "go round within the group";
    press(widgetOf(radioOne), Qt::Key_Left);
    EXPECT_EQ(focused(), widgetOf(radioTwo));
    EXPECT_EQ(commands(), (std::vector<WPARAM>{radioTwo, radioOne, radioTwo}));
    EXPECT_FALSE(checked(radioOtherGroup)) << "an arrow reached into the next group";

    press(widgetOf(radioTwo), Qt::Key_Tab);
    EXPECT_EQ(focused(), widgetOf(fixedField)) << "Tab stayed inside the radio group";
    press(widgetOf(fixedField), Qt::Key_Backtab);
    EXPECT_EQ(focused(), widgetOf(radioTwo)) << "Shift+Tab did not come back to the checked one";
    widgetOf(scrollingField)->setFocus();
    press(widgetOf(scrollingField), Qt::Key_Tab);
    // Nothing is checked in this group, and Tab still has to stop at its button.
    EXPECT_EQ(focused(), widgetOf(radioOtherGroup));
    widgetOf(goButton)->setFocus();
    press(widgetOf(goButton), Qt::Key_Tab);
    EXPECT_EQ(focused(), widgetOf(radioTwo)) << "Tab did not go round to the first group";
}

TEST_F(Dialog, CheckBoxKeepsItsState) {
    EXPECT_EQ(SendDlgItemMessage(dialog, autoBox, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    SendDlgItemMessage(dialog, autoBox, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(SendDlgItemMessage(dialog, autoBox, BM_GETCHECK, 0, 0), BST_CHECKED);
}

TEST_F(Dialog, KeysAndTheCloseButtonBecomeMessages) {
    // The template has no control with the id IDOK or IDCANCEL: Return and Escape in a field
    // produce these commands by themselves. Return on the focused button sends that button's id
    // instead.
    press(widgetOf(fixedField), Qt::Key_Return);
    press(widgetOf(fixedField), Qt::Key_Escape);
    widgetOf(goButton)->setFocus();
    press(widgetOf(goButton), Qt::Key_Return);
    press(widgetOf(goButton), Qt::Key_Space, " ");
    EXPECT_EQ(commands(), (std::vector<WPARAM>{IDOK, IDCANCEL, goButton, goButton}));
    state.seen.clear();
    // Closing is only a request. It becomes WM_CLOSE, and since the procedure does nothing about
    // it, the window has to stay open.
    dialogWidget()->close();
    ASSERT_EQ(state.seen.size(), 1u);
    EXPECT_EQ(state.seen[0].message, WM_CLOSE);
    EXPECT_TRUE(IsWindowVisible(dialog)) << "the close button closed the window by itself";
    EXPECT_FALSE(platform::testing::DialogEnded(dialog));
}

TEST_F(Dialog, EndDialogKeepsItsResult) {
    int result = 0;
    EndDialog(dialog, 7);
    // The result starts at 0, so a 7 can only have come through EndDialog.
    EXPECT_TRUE(platform::testing::DialogEnded(dialog, &result));
    EXPECT_EQ(result, 7);
}

// Types the same 40 letters into both fields. The scrolling one takes them all, while the fixed
// one must stop before its text is wider than the widget, at a count that depends on the font.
TEST_F(Dialog, FieldWithoutScrollingRefusesTextWiderThanItself) {
    for (int i = 0; i < 40; ++i) {
        press(widgetOf(fixedField), Qt::Key_W, "W");
        press(widgetOf(scrollingField), Qt::Key_W, "W");
    }
    char text[64];
    const int fixedLength = GetDlgItemText(dialog, fixedField, text, sizeof text);
    const QFontMetrics metrics(widgetOf(fixedField)->font());
    EXPECT_GT(fixedLength, 0);
    EXPECT_LT(fixedLength, 40);
    EXPECT_LE(metrics.horizontalAdvance(QString(fixedLength, u'W')), widgetOf(fixedField)->width());
    EXPECT_EQ(GetDlgItemText(dialog, scrollingField, text, sizeof text), 40);
}

TEST_F(Dialog, TextsTravelAsUtf8WithinBounds) {
    SetDlgItemText(dialog, fixedField, "h\xC3\xA9llo");
    char text[8];
    // A buffer of 3 has room for two bytes and the terminator. The two-byte character after the h
    // would be cut in half, so it is left out whole and the length is 1.
    EXPECT_EQ(GetDlgItemText(dialog, fixedField, text, 3), 1);
    EXPECT_STREQ(text, "h");
    EXPECT_EQ(GetDlgItemText(dialog, fixedField, text, sizeof text), 6);
    EXPECT_STREQ(text, "h\xC3\xA9llo");
    SetWindowText(dialog, "Probes v2.5");
    GetWindowText(dialog, text, sizeof text);
    // Eight bytes hold seven characters and the terminator, so the copy ends after the space,
    // while the window keeps its full title.
    EXPECT_STREQ(text, "Probes ");
    EXPECT_EQ(dialogWidget()->windowTitle(), QStringLiteral("Probes v2.5"));
}

// Every text a control is given comes back as the same bytes, whatever they are: the program
// saves, sends and shows what it read, not what a decoding made of it.
struct BytesCase {
    const char* name;
    // Must not contain a zero byte: the text is passed on as a C string and would end there.
    std::string bytes;
};

// GoogleTest finds this by the parameter's type and prints the case name in place of a dump of the
// struct.
void PrintTo(const BytesCase& row, std::ostream* out) {
    *out << row.name;
}

// Adds a parameter to the existing fixture, so every case starts with a new dialog.
class ControlBytes : public Dialog, public ::testing::WithParamInterface<BytesCase> {};

TEST_P(ControlBytes, ComeBackAsGiven) {
    for (int id : {fixedField, scrollingField, resultLine}) {
        SetDlgItemText(dialog, id, GetParam().bytes.c_str());
        char text[64];
        const int length = GetDlgItemText(dialog, id, text, sizeof text);
        // A negative length is taken as 0, since converted to an unsigned size it would become
        // huge and read far past the buffer.
        EXPECT_EQ(std::string(text, static_cast<std::size_t>(std::max(length, 0))),
                  GetParam().bytes)
            << "control " << id;
    }
}

// The case names become part of the test names, so they must be unique and use only letters,
// digits and underscores. One literal is split after \x80 because a hex escape takes in every hex
// digit that follows, and abc are hex digits.
INSTANTIATE_TEST_SUITE_P(
    Texts, ControlBytes,
    ::testing::Values(BytesCase{"Ascii", "time.example"}, BytesCase{"Utf8", "caf\xC3\xA9"},
                      BytesCase{"Latin1", "caf\xE9"}, BytesCase{"Latin1Only", "\xE9\xE8\xFC"},
                      BytesCase{"InvalidUtf8", "\xC3\x28 \xFF\xFE"},
                      BytesCase{"LoneContinuation",
                                "\x80"
                                "abc"},
                      BytesCase{"Overlong", "\xC0\xAF"}, BytesCase{"Surrogate", "\xED\xA0\x80"},
                      BytesCase{"Utf8CutAtTheEnd", "\xC3\xA9\xE2\x82"},
                      BytesCase{"FourByte", "\xF0\x9F\x98\x80!"},
                      BytesCase{"ByteOrderMark", "\xEF\xBB\xBFx"},
                      BytesCase{"ControlBytes", "\x01\x1B[31m\x7F\tend"},
                      BytesCase{"C1Controls", "\xC2\x85\xC2\x9B"},
                      BytesCase{"ControlsAndLatin1", "\x1B\xE9\x9B"}),
    [](const auto& info) { return std::string(info.param.name); });

// What a person types into a field joins the bytes around it in the field's own encoding.
struct EditCase {
    const char* name;
    std::string given;
    // Pairs of a key and the text it types. Keys that only move or erase have an empty text.
    std::vector<std::pair<Qt::Key, QString>> keys;
    std::string bytes;
};

void PrintTo(const EditCase& row, std::ostream* out) {
    *out << row.name;
}

class FieldEdits : public Dialog, public ::testing::WithParamInterface<EditCase> {};

// Uses the scrolling field because the fixed one could refuse a letter for lack of width. The
// cases count on the cursor standing at the end once the text is set, so typing appends unless
// Home or Left comes first.
TEST_P(FieldEdits, KeepTheBytesAroundTheChange) {
    SetDlgItemText(dialog, scrollingField, GetParam().given.c_str());
    for (const auto& [key, text] : GetParam().keys) press(widgetOf(scrollingField), key, text);
    char text[64];
    const int length = GetDlgItemText(dialog, scrollingField, text, sizeof text);
    EXPECT_EQ(std::string(text, static_cast<std::size_t>(std::max(length, 0))), GetParam().bytes);
}

// This character exists in both encodings, as the byte E9 in Latin-1 and as C3 A9 in UTF-8,
// whereas the euro sign has no place in Latin-1 and forces the whole field to change.
const QString eAcute = QStringLiteral("\u00E9");
const QString euro = QStringLiteral("\u20AC");

// In the conversion case the E9 already in the field is rewritten as C3 A9 before the euro's E2 82
// AC, so the field never mixes the two encodings. A cut character, E2 82, stays as it is while it
// is last; a letter typed after it turns it into the replacement character EF BF BD. Left steps
// over a whole character, so z lands between two four-byte ones.
INSTANTIATE_TEST_SUITE_P(
    Texts, FieldEdits,
    ::testing::Values(
        EditCase{"Utf8TakesUtf8", "caf\xC3\xA9", {{Qt::Key_Eacute, eAcute}}, "caf\xC3\xA9\xC3\xA9"},
        EditCase{"Latin1StaysLatin1",
                 "caf\xE9",
                 {{Qt::Key_S, "s"}, {Qt::Key_Eacute, eAcute}},
                 "caf\xE9s\xE9"},
        EditCase{"Latin1BecomesUtf8WhenLatin1CannotHoldIt",
                 "caf\xE9",
                 {{Qt::Key_unknown, euro}},
                 "caf\xC3\xA9\xE2\x82\xAC"},
        EditCase{"CutCharacterAtTheEndStaysWhenTypedBefore",
                 "x\xC3\xA9\xE2\x82",
                 {{Qt::Key_Home, ""}, {Qt::Key_A, "a"}},
                 "ax\xC3\xA9\xE2\x82"},
        EditCase{"CutCharacterFollowedIsAReplacementCharacter",
                 "x\xC3\xA9\xE2\x82",
                 {{Qt::Key_A, "a"}},
                 "x\xC3\xA9\xEF\xBF\xBD"
                 "a"},
        EditCase{"CutCharacterErased", "x\xC3\xA9\xE2\x82", {{Qt::Key_Backspace, ""}}, "x\xC3\xA9"},
        EditCase{"InvalidBytesAroundATypedLetter",
                 "\xFF\xC3\x28",
                 {{Qt::Key_Left, ""}, {Qt::Key_B, "b"}},
                 "\xFF\xC3\x62\x28"},
        EditCase{"FourByteCharactersKeptAroundTheChange",
                 "\xF0\x9F\x98\x80\xF0\x9F\x98\x81",
                 {{Qt::Key_Left, ""}, {Qt::Key_Z, "z"}},
                 "\xF0\x9F\x98\x80z\xF0\x9F\x98\x81"}),
    [](const auto& info) { return std::string(info.param.name); });

// The red extent of a rendering: how wide the coloured text came out.
int RedWidth(const QImage& image, const QRect& area) {
    // Starting from crossed limits makes an area without red give a result of 0 or less: for x
    // from 0 to 9 it is -1 - 9 + 1 = -9, which fails a greater-than check.
    int left = area.right(), right = area.left() - 1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // The gray background has green and blue of 192 and is left out, as are the palest
            // edge pixels of smoothed text.
            if (pixel.red() > 180 && pixel.green() < 100 && pixel.blue() < 100) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return right - left + 1;
}

TEST_F(Dialog, ResultLineAsksForItsColourOnEveryPaintAndShowsMarkupAsCharacters) {
    const HWND result = GetDlgItem(dialog, resultLine);
    SetWindowText(result, "<b>x</b>\r\nsecond line\nthird line");
    // Grabbing renders the dialog at once, which sends the colour request, so the count can be
    // read straight after.
    const QImage first = dialogWidget()->grab().toImage();
    const int requests = state.colourRequests;
    EXPECT_GT(requests, 0);
    dialogWidget()->grab();
    EXPECT_GT(state.colourRequests, requests) << "a repaint did not ask for the colour again";
    EXPECT_EQ(platform::testing::LastTextColour(result), RGB(255, 0, 0));

    const QRect firstLine(widgetOf(resultLine)->x(), widgetOf(resultLine)->y(),
                          widgetOf(resultLine)->width(),
                          QFontMetrics(dialogWidget()->font()).height());
    // Taken as markup, only the x would be drawn, one of eight characters. Three quarters of the
    // full width is well above that and leaves slack for thin or pale edges.
    const int markupWidth = QFontMetrics(dialogWidget()->font()).horizontalAdvance("<b>x</b>");
    EXPECT_GT(RedWidth(first, firstLine), markupWidth * 3 / 4)
        << "the tags were taken as markup instead of being shown";
    // An RGB value uses only the low 24 bits, so this one can't be mistaken for a colour and
    // stands for none having been set.
    EXPECT_EQ(platform::testing::LastTextColour(GetDlgItem(dialog, fixedField)), 0xFFFFFFFFu);
}

// A bitmap button draws its face fitted to the size it has when it draws, whatever sizes it
// had before: smaller than the face, as large as the face (drawn whole), and back again.
TEST_F(Dialog, BitmapButtonDrawsItsFaceFittedToItsSizeNow) {
    QWidget* button = widgetOf(goButton);
    const QImage face(QStringLiteral(":/resources/1201.xpm"));
    ASSERT_FALSE(face.isNull());
    // Both button->size() entries are read before the loop resizes anything, so the last round
    // really returns to the first size and would reveal a face kept from an earlier one.
    const QSize sizes[] = {button->size(), QSize(64, 32), QSize(60, 31), button->size()};
    for (const QSize& size : sizes) {
        button->resize(size);
        // Images in different formats compare as unequal, so both are brought to the same one
        // first.
        const QImage drawn = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage expected = platform::FitFace(face, size).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(expected.size(), size) << "a size the face cannot be fitted to exactly";
        EXPECT_EQ(drawn, expected) << size.width() << "x" << size.height();
    }
}

TEST_F(Dialog, RenderingIsKeptForReview) {
    SetDlgItemText(dialog, resultLine,
                   "Winsock error #10061\r\nConnection refused\r\nby 127.0.0.1");
    SetDlgItemText(dialog, fixedField, "localhost");
    CheckRadioButton(dialog, radioOne, radioHidden, radioOne);
    const char* artefacts = std::getenv("WENDLE_ARTEFACTS");
    // Tests run in the build directory, where the artefacts are kept when none is named.
    const QString directory =
        artefacts != nullptr ? QString(artefacts) : QStringLiteral("artefacts");
    ASSERT_TRUE(QDir().mkpath(directory));
    const std::string path = (directory + "/platform_dialog.png").toStdString();
    ASSERT_TRUE(platform::testing::SaveWindowImage(dialog, path));
    // Loads the image back from the file, so the saving is checked as well as the drawing.
    const QImage image(QString::fromStdString(path));
    ASSERT_FALSE(image.isNull());
    // Two pixels from the left edge and in the second row from the bottom, where no control of the
    // template reaches.
    EXPECT_EQ(image.pixelColor(2, image.height() - 2), QColor(192, 192, 192))
        << "the gray dialog class did not give a gray background";
}

}  // namespace
