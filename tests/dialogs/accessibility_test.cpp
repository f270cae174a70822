// What assistive technology is told about a dialog of the test's own: the roles of the window
// and its controls, the checked state of radio buttons, which text labels which control (paired
// from the layout alone) and what a changed text reads as.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QWidget>
#include <vector>

#include "platform/dialogs/dialog_calls.h"
#include "platform/dialogs/testing/hooks.h"
#include "platform/windows/testing/hooks.h"
#include "platform/windows/window_registry.h"
#include "platform/windows/window_system.h"

namespace {

// Builds one dialog from a template and asks Qt's accessibility layer what it would tell a screen
// reader about it. The fixture creates the dialog afresh for each test and turns a control id into
// a window handle, then a widget, then an accessible interface, from which the tests read roles,
// states, names, relations and text. Changes go in through window calls such as SetWindowText, so
// the whole way from the call to the text read out is checked. The positions in the template are
// test data: moving an item can change which label a control gets.
constexpr int versionText = 121, resultLine = 120, sentCount = 110, unitText = 131;
constexpr int hostField = 101, rateField = 117, farField = 105, radioOne = 301, radioTwo = 302;

constexpr DWORD child = WS_CHILD | WS_VISIBLE;

// Positions and sizes are x, y, width and height in dialog units, and the gaps between items
// decide the pairs. Host ends at y 28, two units above its field at 30; Far ends at 70, ten units
// above its field at 80, and that field is expected to stay unlabelled. The Version box lies
// inside the Results box, so the version text has two boxes around it and the result line only
// one.
const DialogItemTemplate labelItems[] = {
    {-1, "BorShade", "Results", 100, 2, 120, 80, child | WS_GROUP | 0x01},
    {-1, "BorShade", "Version", 104, 10, 110, 20, child | 0x06},
    {versionText, "STATIC", "", 106, 16, 100, 10, child | WS_GROUP},
    {sentCount, "STATIC", "0", 106, 32, 20, 8, child | WS_GROUP | SS_RIGHT},
    {-1, "STATIC", "Sent", 130, 32, 24, 8, child | WS_GROUP},
    {resultLine, "STATIC", "", 106, 44, 100, 30, child | WS_GROUP},
    {-1, "BorShade", "Service", 2, 2, 82, 14, child | WS_GROUP | 0x06},
    {radioOne, "BUTTON", "One", 4, 4, 36, 10, child | WS_TABSTOP | BS_AUTORADIOBUTTON},
    {radioTwo, "BUTTON", "Two", 44, 4, 36, 10, child | WS_TABSTOP | BS_AUTORADIOBUTTON},
    {-1, "STATIC", "Host", 4, 20, 40, 8, child | WS_GROUP},
    {hostField, "EDIT", "", 4, 30, 60, 12, child | WS_BORDER | WS_TABSTOP},
    {-1, "STATIC", "Rate", 4, 50, 30, 8, child | WS_GROUP},
    {rateField, "EDIT", "", 36, 49, 20, 10, child | WS_BORDER | WS_TABSTOP},
    {unitText, "STATIC", "hits", 58, 50, 14, 8, child | WS_GROUP},
    {-1, "STATIC", "Far", 4, 62, 30, 8, child | WS_GROUP},
    {farField, "EDIT", "", 4, 80, 30, 10, child | WS_BORDER | WS_TABSTOP},
};

const DialogTemplate labelTemplate = {"BorDlg_Gray",
                                      "Labels",
                                      "Arial",
                                      8,
                                      10,
                                      10,
                                      224,
                                      96,
                                      WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_SETFONT,
                                      labelItems,
                                      std::size(labelItems)};

// Handles no message, so what the tests read comes from the window layer and not from a dialog
// procedure.
BOOL QuietProcedure(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

class Accessibility : public ::testing::Test {
   protected:
    void SetUp() override {
        dialog = platform::testing::CreateDialogFromTemplate(labelTemplate, QuietProcedure);
        ASSERT_NE(dialog, 0);
        // Lets the events queued by creating and showing the dialog be worked off before a test
        // reads from it.
        platform::testing::ProcessMessages(100);
    }
    void TearDown() override { platform::testing::DestroyDialog(dialog); }

    // The window must still exist, because the object found for the handle is used without a
    // check.
    QWidget* widgetOf(HWND window) { return platform::FindWindowObject(window)->widget(); }
    // Qt caches one interface per object and owns it. Callers therefore don't delete the result,
    // and two lookups of the same control can be compared as pointers.
    QAccessibleInterface* told(int id) {
        return QAccessible::queryAccessibleInterface(widgetOf(GetDlgItem(dialog, id)));
    }
    // The name of the one object said to label the control, or "" if none is.
    static QString labelOf(QAccessibleInterface* control) {
        const auto labels = control->relations(QAccessible::Label);
        // Two labels give a text that no row expects, so a control paired twice fails instead of
        // passing on its first label.
        if (labels.size() > 1) return QStringLiteral("(several)");
        return labels.isEmpty() ? QString() : labels.first().first->text(QAccessible::Name);
    }

    HWND dialog = 0;
};

// The boxes are compared as an ordered list, in the order they stand in the template. Version is
// expected as a direct child of the window although it lies within Results on the screen.
TEST_F(Accessibility, WindowIsADialogNamedByItsTitleAndBoxesAreGroupings) {
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(widgetOf(dialog));
    EXPECT_EQ(window->role(), QAccessible::Dialog);
    EXPECT_EQ(window->text(QAccessible::Name), QStringLiteral("Labels"));
    std::vector<QString> groupings;
    for (int i = 0; i < window->childCount(); ++i) {
        if (window->child(i)->role() == QAccessible::Grouping) {
            groupings.push_back(window->child(i)->text(QAccessible::Name));
        }
    }
    EXPECT_EQ(groupings, (std::vector<QString>{"Results", "Version", "Service"}));
}

TEST_F(Accessibility, RadioButtonsAreRadioButtonsWithTheirCheckedState) {
    SendMessage(GetDlgItem(dialog, radioTwo), BM_SETCHECK, BST_CHECKED, 0);
    for (const int id : {radioOne, radioTwo}) {
        QAccessibleInterface* radio = told(id);
        EXPECT_EQ(radio->role(), QAccessible::RadioButton) << id;
        EXPECT_TRUE(radio->state().checkable) << id;
        EXPECT_EQ(radio->state().checked, id == radioTwo) << id;
    }
    // The button keeps its own caption as its name, even though the Service box is reported as its
    // label.
    EXPECT_EQ(told(radioOne)->text(QAccessible::Name), QStringLiteral("One"));
}

TEST_F(Accessibility, EachControlIsLabelledByTheTextAPersonPairsItWith) {
    // Worked from the template: the rate field starts at x 36, just after Rate ends at 34, and on
    // nearly the same row; the count ends at 126 and Sent follows at 130. The version text is
    // inside both Results and Version, and the smaller box is expected to win.
    const struct Row {
        const char* name;
        int id;
        const char* label;
    } rows[] = {
        {"FieldByTheTextAboveIt", hostField, "Host"},
        {"FieldByTheTextBeforeItOnItsRow", rateField, "Rate"},
        {"FieldWithTheNearestTextTooFarAboveByNone", farField, ""},
        {"NumberByTheTextAfterItOnItsRow", sentCount, "Sent"},
        {"EmptyTextByTheInnermostBoxAroundIt", versionText, "Version"},
        {"EmptyTextInOneBoxByThatBox", resultLine, "Results"},
        {"AWordIsALabelItselfAndLabelledByNone", unitText, ""},
        {"RadioButtonByTheBoxOfItsGroup", radioOne, "Service"},
        {"EveryRadioButtonOfTheBox", radioTwo, "Service"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(labelOf(told(row.id)), QString::fromLatin1(row.label)) << row.name;
    }
    // The label says so too; a field takes its label's text as its name and a unit after it as
    // its description.
    const auto labelled = told(rateField)->relations(QAccessible::Label);
    // The size is asserted, not just expected, because first() on an empty list is invalid.
    ASSERT_EQ(labelled.size(), 1);
    const auto named = labelled.first().first->relations(QAccessible::Labelled);
    ASSERT_EQ(named.size(), 1);
    EXPECT_EQ(named.first().first, told(rateField));
    const auto box = told(radioOne)->relations(QAccessible::Label);
    ASSERT_EQ(box.size(), 1);
    // One box labels both radio buttons, so the way back from it gives two objects.
    EXPECT_EQ(box.first().first->relations(QAccessible::Labelled).size(), 2);
    EXPECT_EQ(told(rateField)->text(QAccessible::Name), QStringLiteral("Rate"));
    // The unit starts at x 58, two units after the field's right edge at 36 + 20 = 56.
    EXPECT_EQ(told(rateField)->text(QAccessible::Description), QStringLiteral("hits"));
    EXPECT_EQ(told(hostField)->text(QAccessible::Description), QString());
}

// Announcing the change needs a screen reader listening on the bus: tests/accessibility.
TEST_F(Accessibility, AChangedTextIsReadByItsNameAndAsText) {
    SetWindowText(GetDlgItem(dialog, resultLine), "Connected\r\nReading");
    QAccessibleInterface* line = told(resultLine);
    EXPECT_EQ(line->role(), QAccessible::StaticText);
    // The carriage return is dropped and the line feed kept. With a text of its own, the line is
    // named by that text.
    EXPECT_EQ(line->text(QAccessible::Name), QStringLiteral("Connected\nReading"));
    QAccessibleTextInterface* text = line->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(0, text->characterCount()), QStringLiteral("Connected\nReading"));
    // Connected fills offsets 0 to 8 and the line feed is at 9, so 10 to 13, end excluded, is Rea.
    // A carriage return left in would shift this by one.
    EXPECT_EQ(text->text(10, 13), QStringLiteral("Rea"));
}

// A hidden dialog decodes a changed text only once it is shown or read; a screen reader that
// reads it meanwhile hears the latest text, and so does a person once it is shown again.
TEST_F(Accessibility, AHiddenDialogsChangedTextsAreReadAsTheyNowAre) {
    ShowWindow(dialog, SW_HIDE);
    SetWindowText(GetDlgItem(dialog, resultLine), "Reading");
    SetWindowText(GetDlgItem(dialog, resultLine), "Time from here:\r\nnow");
    SetWindowText(GetDlgItem(dialog, sentCount), "12");
    EXPECT_EQ(told(resultLine)->text(QAccessible::Name), QStringLiteral("Time from here:\nnow"));
    QAccessibleTextInterface* text = told(sentCount)->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(0, text->characterCount()), QStringLiteral("12"));

    // Changes the text again after it was read while hidden, so a value kept from that read would
    // show up as 12 below.
    SetWindowText(GetDlgItem(dialog, sentCount), "13");
    ShowWindow(dialog, SW_SHOW);
    platform::testing::ProcessMessages(100);
    // Looks at the label itself, so the text a person sees is checked apart from the one a screen
    // reader is given.
    auto* shown = qobject_cast<QLabel*>(widgetOf(GetDlgItem(dialog, sentCount)));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text(), QStringLiteral("13"));
    EXPECT_EQ(told(sentCount)->text(QAccessible::Name), QStringLiteral("13"));
}

}  // namespace
