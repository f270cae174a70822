// Ending the dialog in the ways a desktop ends a program: Exit and Close while a tick's
// lookup or connect hangs (the waiting call is cancelled, the tick unwinds and the dialog ends
// at once, saving what Exit saves; the cancelled open shows and counts nothing), a second
// close, a signal and the session's end.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <csignal>
#include <memory>

#include "entry/ending_requests.h"
#include "hanging_resolver.h"
#include "platform/dialogs/dialog_calls.h"
#include "platform/dialogs/testing/hooks.h"
#include "platform/system/testing/hooks.h"
#include "platform/windows/blocking_wait.h"
#include "platform/windows/testing/hooks.h"
#include "platform/windows/window_system.h"
#include "torvin_fixture.h"

namespace apptest {
namespace {

// Without a cancel the open would wait for minutes; past this the test ends it itself.
constexpr int RESCUE_MS = 3000;
constexpr int END_AFTER_MS = 200;

struct EndingCase {
    const char* name;
    bool byClose;   // the window's close button rather than the Exit button
    bool inLookup;  // the tick waits in a name lookup rather than in a connect
};

void PrintTo(const EndingCase& row, std::ostream* out) {
    *out << row.name;
}

class EndingWhileAnOpenHangs : public TorvinTest,
                               public ::testing::WithParamInterface<EndingCase> {};

TEST_P(EndingWhileAnOpenHangs, CancelsTheOpenAndEndsTheDialogLikeExit) {
    testsupport::HangingPort hanging(testsupport::TOVO_PORT);
    ASSERT_TRUE(hanging.ready());
    std::unique_ptr<HangingResolver> resolver;
    if (GetParam().inLookup) {
        resolver = std::make_unique<HangingResolver>();
        if (!resolver->ready())
            GTEST_SKIP() << "no resolver of the test's own: " << resolver->error();
    }
    const char* host = GetParam().inLookup ? "hanging.example" : "127.0.0.1";
    WriteSettings("[Default]\nService=DayTime\n");
    Open();
    Select(IDC_TIME);
    SetText(IDC_HOST, host);
    SetText(IDC_RATE, "2.5");
    Select(IDC_TOVO);
    SetText(IDC_RESULT, "before");
    SetText(IDC_SENT, "7");

    bool ending = false;
    bool waitingAtEnd = false;
    QElapsedTimer sinceEnd;
    QTimer::singleShot(END_AFTER_MS, [&] {
        ending = true;
        waitingAtEnd = platform::blocking::InProgress();
        sinceEnd.start();
        if (GetParam().byClose) {
            // What the window's close button does.
            SendMessage(dialog, WM_CLOSE, 0, 0);
        } else {
            PostMessage(dialog, WM_COMMAND, static_cast<WPARAM>(IDC_EXIT), 0);
        }
    });
    bool rescued = false;
    QTimer::singleShot(RESCUE_MS, [&] {
        rescued = true;
        if (WSAIsBlocking()) WSACancelBlockingCall();
    });

    Command(IDC_GO);
    KillTimer(dialog, timerId);
    // The first tick, posted by Go, waits in its lookup or connect until the dialog's end
    // cancels it.
    platform::testing::ProcessMessagesUntil([&] { return ending; }, RESCUE_MS);
    const qint64 unwoundAfter = sinceEnd.elapsed();
    platform::testing::ProcessMessages(300);

    ASSERT_TRUE(ending);
    EXPECT_TRUE(waitingAtEnd) << "the end came while the open waited";
    EXPECT_FALSE(rescued) << "the open still waited " << unwoundAfter << " ms after the end";
    int result = 0;
    EXPECT_TRUE(platform::testing::DialogEnded(dialog, &result));
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(IsWindowVisible(dialog)) << "nothing shows the dialog again";

    const Entries entries = Settings();
    EXPECT_EQ(ValueOf(entries, "Service"), "Tovo");
    EXPECT_EQ(ValueOf(entries, "Host"), host);
    EXPECT_EQ(ValueOf(entries, "Hourly Rate"), "2.5");
    for (const char* key : {"Interval", "User", "TZ", "Alarm", "GoMin"})
        EXPECT_EQ(CountOf(entries, key), 1) << key;

    EXPECT_EQ(Text(IDC_RESULT), "before") << "the cancelled open shows nothing";
    EXPECT_EQ(Text(IDC_SENT), "7");
    EXPECT_EQ(sentCount, 0) << "and counts nothing";
    EXPECT_EQ(platform::testing::BeepCount(), 0) << "no Stop runs after the end";
}

INSTANTIATE_TEST_SUITE_P(Endings, EndingWhileAnOpenHangs,
                         ::testing::Values(EndingCase{"ExitInConnect", false, false},
                                           EndingCase{"CloseInConnect", true, false},
                                           EndingCase{"ExitInLookup", false, true},
                                           EndingCase{"CloseInLookup", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A second close (a double click on the close button, a second signal) comes after the first
// Exit has ended the dialog; it must not save again from a dialog the program has let go.
TEST_F(TorvinTest, SecondCloseAfterTheEndKeepsTheSavedSettings) {
    Open();
    SetText(IDC_HOST, "host.example");
    SetText(IDC_RATE, "2.5");
    PostMessage(dialog, WM_CLOSE, 0, 0);
    PostMessage(dialog, WM_CLOSE, 0, 0);
    platform::testing::ProcessMessages(500);
    EXPECT_TRUE(platform::testing::DialogEnded(dialog));
    EXPECT_EQ(ValueOf(Settings(), "Host"), "host.example");
    EXPECT_EQ(ValueOf(Settings(), "Hourly Rate"), "2.5");
}

// The desktop session's end runs the Close command and returns only once the dialog has
// ended, because the session ends every loop of the program as soon as it returns.
TEST_F(TorvinTest, SessionEndReturnsWithTheDialogEndedAndTheSettingsSaved) {
    platform::EndingRequests requests;
    Open();
    SetText(IDC_HOST, "session.example");
    requests.endForSession();
    EXPECT_TRUE(platform::testing::DialogEnded(dialog));
    EXPECT_EQ(ValueOf(Settings(), "Host"), "session.example");
}

// A signal raised in the process reaches the dialog through the event loop, not from the
// handler; a second one changes nothing.
TEST_F(TorvinTest, SignalsCloseTheDialogOnceFromTheEventLoop) {
    platform::EndingRequests requests;
    Open();
    SetText(IDC_HOST, "signal.example");
    ::raise(SIGTERM);
    EXPECT_FALSE(platform::testing::DialogEnded(dialog)) << "the handler itself closes nothing";
    platform::testing::ProcessMessages(500);
    EXPECT_TRUE(platform::testing::DialogEnded(dialog));
    EXPECT_EQ(ValueOf(Settings(), "Host"), "signal.example");

    SetText(IDC_HOST, "changed.example");
    ::raise(SIGINT);
    platform::testing::ProcessMessages(500);
    EXPECT_EQ(ValueOf(Settings(), "Host"), "signal.example") << "the second signal saved again";
}

// A request that comes while no dialog runs yet (the start-up box is up) closes the box,
// then the dialog as soon as it runs, so that the program still ends as Exit ends it.
TEST_F(TorvinTest, RequestBeforeTheDialogClosesTheBoxThenTheDialog) {
    platform::EndingRequests requests;
    QTimer::singleShot(50, [&] { requests.request(); });
    bool rescued = false;
    QTimer::singleShot(RESCUE_MS, [&] {
        rescued = true;
        if (QWidget* box = QApplication::activeModalWidget()) box->close();
    });
    MessageBox(0, "WSAStartup Error = 10092", nullptr, MB_OK);
    EXPECT_FALSE(rescued) << "the box stayed up";

    Open();
    SetText(IDC_HOST, "late.example");
    platform::testing::ProcessMessagesUntil([&] { return platform::testing::DialogEnded(dialog); },
                                            RESCUE_MS);
    EXPECT_TRUE(platform::testing::DialogEnded(dialog));
}

}  // namespace
}  // namespace apptest
