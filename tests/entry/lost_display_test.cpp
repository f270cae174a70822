// The display lost under a running dialog: the window system says so and then ends the process
// at once, so the ending runs while it says so, without an event loop. The dialog's Close
// command and what it posts run then, what waited for the display is dropped, and no ending
// signal can cut the rest short.
#include <gtest/gtest.h>
#include <signal.h>

#include <QtGlobal>
#include <ostream>
#include <string>
#include <thread>

#include "entry/ending_requests.h"
#include "platform/dialogs/dialog_calls.h"
#include "platform/dialogs/testing/hooks.h"
#include "platform/windows/messages.h"
#include "platform/windows/testing/hooks.h"
#include "platform/windows/window_system.h"

namespace {

constexpr int EXIT_ID = 203;
constexpr UINT WAITING_MESSAGE = WM_USER + 7;
constexpr UINT TELL_MESSAGE = WM_USER + 8;  // the loss told while a message is handled

const DialogItemTemplate items[] = {
    {-1, "STATIC", "Host", 8, 8, 40, 8, WS_CHILD | WS_VISIBLE | SS_LEFT},
};
const DialogTemplate lostTemplate = {nullptr,
                                     "Lost",
                                     "Arial",
                                     8,
                                     10,
                                     10,
                                     80,
                                     40,
                                     WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_SETFONT,
                                     items,
                                     std::size(items)};

// What the dialog's procedure saw: its Close posts Exit, as the program's does, and Exit
// leaves its save to the end of the message, as the settings' writes are.
struct Seen {
    bool exited = false;
    bool saved = false;
    bool savedWhenTold = false;  // by the time the loss told inside a message was heard
    bool waitingRan = false;
};
Seen seen;
const char* toldMessage = "";

BOOL LostProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_CLOSE) PostMessage(dialog, WM_COMMAND, EXIT_ID, 0);
    if (message == WM_COMMAND && wParam == EXIT_ID) {
        seen.exited = true;
        platform::AtEndOfMessage([] { seen.saved = true; });
        EndDialog(dialog, 1);
        return TRUE;
    }
    if (message == WAITING_MESSAGE) seen.waitingRan = true;
    if (message == TELL_MESSAGE) {
        qWarning("%s", toldMessage);
        seen.savedWhenTold = seen.saved;
    }
    return FALSE;
}

bool Ignored(int number) {
    struct sigaction now {};
    sigaction(number, nullptr, &now);
    return now.sa_handler == SIG_IGN;
}

struct LostCase {
    const char* name;
    const char* message;  // what the window system says
    bool lost;
};

void PrintTo(const LostCase& row, std::ostream* out) {
    *out << row.name;
}

class LostDisplay : public ::testing::TestWithParam<LostCase> {
   protected:
    void SetUp() override {
        seen = Seen{};
        dialog = platform::testing::CreateDialogFromTemplate(lostTemplate, LostProcedure);
        ASSERT_NE(dialog, 0);
        platform::testing::ProcessMessages(100);
        PostMessage(dialog, WAITING_MESSAGE, 0, 0);
    }
    void TearDown() override { platform::testing::DestroyDialog(dialog); }

    void expectEnded() const {
        const bool lost = GetParam().lost;
        EXPECT_EQ(seen.exited, lost) << "Exit, posted by the Close command";
        EXPECT_EQ(platform::testing::DialogEnded(dialog), lost);
        EXPECT_FALSE(seen.waitingRan) << "what waited for the display ran in the ending";
        if (lost) {
            for (int number : {SIGTERM, SIGINT, SIGHUP}) EXPECT_TRUE(Ignored(number)) << number;
        } else {
            EXPECT_FALSE(Ignored(SIGTERM)) << "a warning of another kind took the signals";
        }
    }

    platform::EndingRequests requests;
    HWND dialog = 0;
};

TEST_P(LostDisplay, EndsTheDialogWhileTheWindowSystemSaysSo) {
    qWarning("%s", GetParam().message);
    expectEnded();
}

// Told while a message is handled (a tick waiting in its connect), the ending does at once
// what waits for that message's end, which will never come.
TEST_P(LostDisplay, SavesAtOnceWhenToldWhileAMessageIsHandled) {
    toldMessage = GetParam().message;
    SendMessage(dialog, TELL_MESSAGE, 0, 0);
    EXPECT_EQ(seen.savedWhenTold, GetParam().lost);
    expectEnded();
}

TEST_P(LostDisplay, EndsTheDialogOnItsOwnThreadWhenToldOnAnother) {
    std::thread told([] { qWarning("%s", GetParam().message); });
    if (GetParam().lost)
        platform::testing::ProcessMessagesUntil([&] { return seen.exited; });
    else
        platform::testing::ProcessMessages(100);
    told.join();
    seen.waitingRan = false;  // delivered by the loop the test ran, not by the ending
    expectEnded();
}

INSTANTIATE_TEST_SUITE_P(
    Messages, LostDisplay,
    ::testing::Values(
        LostCase{"X11ServerGone", "The X11 connection broke (error 1). Did the X11 server die?",
                 true},
        LostCase{"X11ConnectionError", "The X11 connection broke: I/O error (code 1)", true},
        LostCase{"WaylandCompositorGone",
                 "The Wayland connection broke. Did the Wayland compositor die?", true},
        LostCase{"WaylandProtocolError",
                 "The Wayland connection experienced a fatal error: Protocol error", true},
        LostCase{"OtherWarningEndsNothing", "QXcbConnection: XCB error: 3 (BadWindow)", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
