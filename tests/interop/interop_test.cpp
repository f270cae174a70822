// The program against Debian's own servers for the classic services: each service, selected
// in the main dialog, probes a real daemon end to end.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "app/main_dialog.h"
#include "app/probe_cycle.h"
#include "app/wendle.h"
#include "daemons.h"
#include "platform/dialogs/dialog_calls.h"
#include "platform/dialogs/testing/hooks.h"
#include "platform/profile/seams.h"
#include "platform/sockets/winsock.h"
#include "platform/system/seams.h"
#include "platform/windows/testing/hooks.h"
#include "platform/windows/window_system.h"
#include "probes/dialog_state.h"
#include "probes/probe_connection.h"
#include "resources/control_ids.h"

namespace {

// Drives the real main dialog against a real inetd, one table row at a time. For each row gtest
// builds a fresh fixture, whose daemons member starts inetd before SetUp puts the settings folder
// and the clock recorder in place and creates the dialog. The test then fills in the fields,
// presses Go, pumps messages until the program's own counter moves, presses Stop, and checks the
// result line, the counters and the recorded clock settings.
struct Case {
    const char* name;
    // Brackets typed around an IPv6 address must not reach the result line: "[::1]" is expected
    // back as "Time from ::1: ".
    const char* host;  // as typed
    int serviceButton;
    const char* resultStart;  // what the result line must begin with
    const char* resultHolds;  // and hold somewhere after that
    int sentPerProbe;
};

// gtest finds this overload by the argument's type and names the row in its messages instead of
// dumping the struct's bytes.
void PrintTo(const Case& row, std::ostream* out) {
    *out << row.name;
}

class ClassicServers : public ::testing::TestWithParam<Case> {
   protected:
    void SetUp() override {
        // A skip here still runs TearDown, with dialog 0 and settings empty, which is why both are
        // tested there.
        if (!daemons.problem().empty()) GTEST_SKIP() << daemons.problem();
        settings = std::filesystem::temp_directory_path() /
                   ("wendle-interop-" +
                    std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        std::filesystem::create_directories(settings);
        // Folder and recorder are set before the dialog is created, so whatever it does from its
        // first message on already meets them.
        platform::testing::SetProfileDirectory(settings.string());
        platform::testing::SetClockRecorder([this](std::int64_t instant) {
            clockSettings.push_back(instant);
            return 0;
        });
        ASSERT_EQ(WSAStartup(0x0101, &wsaData), 0);
        dialog = platform::testing::CreateDialogFromResource("Torvin", Torvin);
        ASSERT_NE(dialog, 0);
        platform::testing::ProcessMessages(100);
    }

    void TearDown() override {
        if (dialog != 0) platform::testing::DestroyDialog(dialog);
        std::error_code ignored;
        if (!settings.empty()) std::filesystem::remove_all(settings, ignored);
    }

    std::string resultLine() const {
        char text[1024] = {};
        GetDlgItemText(dialog, IDC_RESULT, text, sizeof text);
        return text;
    }

    // Lives as long as the fixture, so inetd is stopped only after TearDown has destroyed the
    // dialog.
    ClassicDaemons daemons;
    std::filesystem::path settings;
    std::vector<std::int64_t> clockSettings;
    HWND dialog = 0;
};

TEST_P(ClassicServers, ProbeShowsTheServersAnswer) {
    const Case& row = GetParam();
    if (row.serviceButton == IDC_FINGER && !ClassicDaemons::canRunFingerDaemon())
        GTEST_SKIP() << "the finger daemon needs a namespace that maps nobody (run as root)";

    SetDlgItemText(dialog, IDC_HOST, row.host);
    SetDlgItemText(dialog, IDC_ZONE, "GMT0");
    SetDlgItemText(dialog, IDC_USER, "root");
    // As a click does: the button is checked, and its command shows the service's fields.
    CheckRadioButton(dialog, IDC_TOVO, IDC_USERS, row.serviceButton);
    SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(row.serviceButton), 0);
    SendMessage(dialog, WM_COMMAND, IDC_GO, 0);

    // A TOVO probe is over once it is sent; the other services must have a reply counted.
    const bool answered = platform::testing::ProcessMessagesUntil(
        [&] { return row.serviceButton == IDC_TOVO ? sentCount >= 1 : receivedCount >= 1; }, 10000);
    // Stop comes before the assertion, which leaves the test at once, so the probing is also ended
    // when no answer came.
    SendMessage(dialog, WM_COMMAND, IDC_STOP, 0);
    ASSERT_TRUE(answered) << "result line: " << resultLine();

    // What a person sees after the reply: kept for review beside the build.
    const char* artefacts = std::getenv("WENDLE_ARTEFACTS");
    if (artefacts != nullptr) {
        std::filesystem::create_directories(artefacts);
        platform::testing::SaveWindowImage(
            dialog, std::string(artefacts) + "/interop_" + row.name + ".png");
    }

    const std::string shown = resultLine();
    EXPECT_EQ(shown.rfind(row.resultStart, 0), 0u) << shown;
    EXPECT_NE(shown.find(row.resultHolds, std::string(row.resultStart).size()), std::string::npos)
        << shown;
    EXPECT_EQ(sentCount, row.sentPerProbe);
    if (row.serviceButton != IDC_TOVO) {
        EXPECT_FALSE(resultIsError) << shown;
    }

    // Only the Time service may touch the clock. Daytime shows the same "Time from" prefix and
    // must leave the recorder empty. The daemon reads this machine's clock, hence the narrow
    // tolerance.
    if (row.serviceButton == IDC_TIME) {
        ASSERT_EQ(clockSettings.size(), 1u);
        EXPECT_NEAR(static_cast<double>(clockSettings[0]), static_cast<double>(std::time(nullptr)),
                    5.0);
    } else {
        EXPECT_TRUE(clockSettings.empty());
    }
}

// Names become part of the test names and of the image files, so keep them unique and
// alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Inetd, ClassicServers,
    ::testing::Values(
        Case{"TovoConnectsToPort23", "127.0.0.1", IDC_TOVO, "", "", 1},
        Case{"InetdDaytime", "127.0.0.1", IDC_DAYTIME, "Time from 127.0.0.1: ", "20", 1},
        Case{"InetdTimeSetsTheClock", "127.0.0.1", IDC_TIME, "Time from 127.0.0.1: ", " GMT", 1},
        Case{"FortuneAsQuote", "127.0.0.1", IDC_QUOTE, "Quote from 127.0.0.1: ", "", 1},
        Case{"WAsUsers", "127.0.0.1", IDC_USERS, "Users from 127.0.0.1: ", "load average", 1},
        Case{"FingerDaemon", "127.0.0.1", IDC_FINGER, "Fingered 127.0.0.1, got ", "Login: root", 2},
        // The same daemons over IPv6, the address typed in brackets for some.
        Case{"TovoOverIPv6", "::1", IDC_TOVO, "", "", 1},
        Case{"InetdDaytimeOverIPv6", "[::1]", IDC_DAYTIME, "Time from ::1: ", "20", 1},
        Case{"InetdTimeOverIPv6", "::1", IDC_TIME, "Time from ::1: ", " GMT", 1},
        Case{"FortuneOverIPv6", "::1", IDC_QUOTE, "Quote from ::1: ", "", 1},
        Case{"WOverIPv6", "[::1]", IDC_USERS, "Users from ::1: ", "load average", 1},
        Case{"FingerDaemonOverIPv6", "::1", IDC_FINGER, "Fingered ::1, got ", "Login: root", 2}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
