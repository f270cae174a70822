// The main dialog's initialisation and commands.
#include "app/version.h"
#include "platform/dialogs/dialog_calls.h"
#include "platform/dialogs/testing/hooks.h"
#include "platform/system/testing/hooks.h"
#include "platform/windows/testing/hooks.h"
#include "platform/windows/window_system.h"
#include "torvin_fixture.h"

namespace apptest {
namespace {

using DialogTest = TorvinTest;

// All six services, including the three whose buttons stay hidden, because Go and Stop switch them
// together.
constexpr int serviceButtons[] = {IDC_TOVO,  IDC_DAYTIME, IDC_TIME,
                                  IDC_QUOTE, IDC_FINGER,  IDC_USERS};

// Tovo is the service checked on opening, and it needs neither a time zone nor a user, so both
// fields and their labels must be out of sight.
TEST_F(DialogTest, OpensWithItsCaptionDescriptionAndOnlyTheFieldsOfItsService) {
    Open();
    char caption[64];
    GetWindowText(dialog, caption, sizeof caption);
    EXPECT_STREQ(caption, "Wendle16 v" WENDLE_VERSION);
    EXPECT_EQ(Text(IDC_WINSOCK), wsaData.szDescription);

    // The template itself hides just Quote, Finger and Users. The other fifteen are created
    // visible, so this list also checks that the dialog hides them while opening.
    const int hidden[] = {IDC_RATE,           IDC_RATE_LABEL,    IDC_CHARGE,     IDC_CHARGE_LABEL,
                          IDC_ALARM,          IDC_ALARM_LABEL,   IDC_HITS_ALARM, IDC_MINIMIZE,
                          IDC_MINIMIZE_LABEL, IDC_HITS_MINIMIZE, IDC_AUTOSTART,  IDC_QUOTE,
                          IDC_FINGER,         IDC_USERS,         IDC_ZONE,       IDC_ZONE_LABEL,
                          IDC_USER,           IDC_USER_LABEL};
    for (int id : hidden) EXPECT_FALSE(Visible(id)) << "control " << id;
    const int shown[] = {IDC_TOVO, IDC_DAYTIME,  IDC_TIME,         IDC_HOST,   IDC_INTERVAL,
                         IDC_SENT, IDC_RECEIVED, IDC_TIME_ON_LINE, IDC_RESULT, IDC_WINSOCK,
                         IDC_GO,   IDC_STOP,     IDC_EXIT,         IDC_HELP};
    for (int id : shown) EXPECT_TRUE(Visible(id)) << "control " << id;
}

TEST_F(DialogTest, ServiceButtonsShowTheFieldsTheirServiceNeeds) {
    struct Row {
        int button;
        bool zone;
        bool user;
    };
    // The rows run in one dialog, each starting from the fields the last one left. Time then
    // Finger must swap the zone for the user, and Finger then Tovo must hide the user again, so
    // the order is part of the test.
    const Row rows[] = {{IDC_TIME, true, false},     {IDC_FINGER, false, true},
                        {IDC_TOVO, false, false},    {IDC_TIME, true, false},
                        {IDC_DAYTIME, false, false}, {IDC_FINGER, false, true},
                        {IDC_QUOTE, false, false},   {IDC_USERS, false, false}};
    Open();
    for (const Row& row : rows) {
        EXPECT_EQ(Command(row.button), FALSE);
        EXPECT_EQ(Visible(IDC_ZONE), row.zone) << "after " << row.button;
        EXPECT_EQ(Visible(IDC_ZONE_LABEL), row.zone) << "after " << row.button;
        EXPECT_EQ(Visible(IDC_USER), row.user) << "after " << row.button;
        EXPECT_EQ(Visible(IDC_USER_LABEL), row.user) << "after " << row.button;
    }
}

TEST_F(DialogTest, StopBeepsOnlyOnceGoHasRun) {
    Open();
    SendDlgItemMessage(dialog, IDC_TOVO, BM_SETCHECK, BST_UNCHECKED, 0);  // no probes
    // Before any Go, Stop is still handled and answers TRUE, but makes no sound.
    EXPECT_EQ(Command(IDC_STOP), TRUE);
    EXPECT_EQ(platform::testing::BeepCount(), 0);
    GoByHand();
    Command(IDC_STOP);
    EXPECT_EQ(platform::testing::BeepCount(), 1);
    Command(IDC_STOP);
    EXPECT_EQ(platform::testing::BeepCount(), 2) << "a second Stop in a row beeps too";
}

TEST_F(DialogTest, GoDisablesGoAndTheServicesAndStopEnablesThem) {
    Open();
    SendDlgItemMessage(dialog, IDC_TOVO, BM_SETCHECK, BST_UNCHECKED, 0);
    GoByHand();
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_GO)));
    for (int id : serviceButtons) EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, id))) << id;
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_STOP)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_HOST))) << "fields stay editable";
    Command(IDC_STOP);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_GO)));
    // Stop also enables Quote, Finger and Users, which the template creates disabled, hence the
    // check below that they have not become visible.
    for (int id : serviceButtons) EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, id))) << id;
    EXPECT_FALSE(Visible(IDC_QUOTE)) << "the hidden services stay hidden";
}

TEST_F(DialogTest, GoMinimisesWhenGoMinIsZeroOrLessAndStopRestores) {
    struct Row {
        const char* goMin;
        bool minimises;
    };
    // Text that is no number, such as "x", must act like 0. The state is read straight after Go,
    // so "2" shows only that Go itself does not minimise.
    const Row rows[] = {{"0", true}, {"-1", true}, {"x", true}, {"2", false}};
    Open();
    SendDlgItemMessage(dialog, IDC_TOVO, BM_SETCHECK, BST_UNCHECKED, 0);
    for (const Row& row : rows) {
        SetText(IDC_MINIMIZE, row.goMin);
        GoByHand();
        EXPECT_EQ(IsIconic(dialog) != 0, row.minimises) << "GoMin " << row.goMin;
        // Stop restores the window and enables Go again, which the next row needs.
        Command(IDC_STOP);
        EXPECT_FALSE(IsIconic(dialog)) << "GoMin " << row.goMin;
    }
}

// Minimised, the dialog paints its icon at the centre of its client area, has the window
// system fill the icon's background, and offers the icon to drag.
TEST_F(DialogTest, MinimisedDialogDrawsItsIconAtTheCentre) {
    Open();
    // Without an icon, the drag answer below would be compared with 0 and prove nothing.
    ASSERT_NE(appIcon, 0);
    ShowWindow(dialog, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(dialog));

    SendMessage(dialog, WM_PAINT, 0, 0);
    int x = -1;
    int y = -1;
    ASSERT_TRUE(platform::testing::LastIconDrawn(&x, &y));
    RECT client;
    GetClientRect(dialog, &client);
    // Half the space left over, rounded down: a client area 37 wide with an icon 32 wide gives 5
    // >> 1 = 2.
    EXPECT_EQ(x, (client.right - client.left - GetSystemMetrics(SM_CXICON)) >> 1);
    EXPECT_EQ(y, (client.bottom - client.top - GetSystemMetrics(SM_CYICON)) >> 1);
    EXPECT_EQ(Torvin(dialog, WM_ERASEBKGND, 0, 0), TRUE);
    // For this message a dialog procedure returns the icon's handle itself as its result, not a
    // plain TRUE.
    EXPECT_EQ(Torvin(dialog, WM_QUERYDRAGICON, 0, 0), static_cast<BOOL>(appIcon));

    ShowWindow(dialog, SW_RESTORE);
    // The same message must go unhandled once the window is restored, so that the dialog's normal
    // background is erased as usual.
    EXPECT_EQ(Torvin(dialog, WM_ERASEBKGND, 0, 0), FALSE);
}

TEST_F(DialogTest, EnterAndEscDoNothing) {
    Open();
    EXPECT_EQ(Command(IDOK), FALSE);
    EXPECT_EQ(Command(IDCANCEL), FALSE);
    // Running the queue first lets a close that was posted, rather than done at once, show up in
    // the checks below.
    platform::testing::ProcessMessages(200);
    EXPECT_FALSE(platform::testing::DialogEnded(dialog));
    EXPECT_FALSE(SettingsFileExists());
}

TEST_F(DialogTest, HelpOpensTheIndexAndExitReleasesIt) {
    Open();
    EXPECT_EQ(Command(IDC_HELP), TRUE);
    EXPECT_EQ(platform::testing::HelpCallCount(), 1);
    EXPECT_EQ(platform::testing::LastHelpCommand(), HELP_INDEX);
    Command(IDC_EXIT);
    // Exit must tell the help system that the program is finished with it, or the help window
    // could outlive the dialog.
    EXPECT_EQ(platform::testing::LastHelpCommand(), HELP_QUIT);
}

TEST(Centring, CentresOnTheScreenWithXOnAMultipleOfEight) {
    struct Row {
        int screenWidth, screenHeight, width, height, x, y;
    };
    // Both positions are half the free space, but x then goes to the nearest multiple of 8. In the
    // first row (800 - 490) / 2 = 155 drops to 152; in the last, 301 / 2 = 150 rises to 152, while
    // y keeps 319 / 2 = 159.
    const Row rows[] = {
        {800, 600, 490, 280, 152, 160},  {640, 480, 496, 283, 72, 98},
        {1024, 768, 490, 280, 264, 244}, {800, 600, 800, 600, 0, 0},
        {800, 600, 499, 281, 152, 159},  // odd sizes: both halves truncate
    };
    for (const Row& row : rows) {
        // No row expects -1, so a position that was never written fails the test.
        int x = -1;
        int y = -1;
        CentreOnScreen(row.screenWidth, row.screenHeight, row.width, row.height, &x, &y);
        EXPECT_EQ(x, row.x) << row.screenWidth << "x" << row.screenHeight << " " << row.width;
        EXPECT_EQ(y, row.y) << row.screenWidth << "x" << row.screenHeight << " " << row.height;
    }
}

}  // namespace
}  // namespace apptest
