// The program's entry: the start-up box when the socket library cannot start, then the
// dialog, and 0 in every case.
#include <QTimer>

#include "platform/dialogs/dialog_calls.h"
#include "platform/dialogs/dialog_template.h"
#include "platform/dialogs/seams.h"
#include "platform/sockets/seams.h"
#include "platform/system/entry.h"
#include "platform/windows/window_system.h"
#include "torvin_fixture.h"

namespace apptest {
namespace {

struct StartCase {
    const char* name;
    int startupError;  // what WSAStartup answers, 0 for a normal start
    std::vector<std::string> boxes;
};

void PrintTo(const StartCase& row, std::ostream* out) {
    *out << row.name;
}

class Startup : public TorvinTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(Startup, ShowsTheFailureThenRunsTheDialogUntilExitAndAnswersZero) {
    platform::testing::FailWSAStartup(GetParam().startupError);
    std::vector<std::string> boxes;
    bool boxBeforeDialog = true;
    platform::testing::SetMessageBoxHandler([&](const std::string& text, const std::string&) {
        boxes.push_back(text);
        boxBeforeDialog = boxBeforeDialog && mainDialog == 0;
        return IDOK;
    });

    // Plays the person: once the dialog is up, reads it and presses Exit.
    std::string description = "<dialog never opened>";
    QTimer person;
    person.setInterval(10);
    QObject::connect(&person, &QTimer::timeout, [&] {
        if (mainDialog == 0) return;
        person.stop();
        char text[300];
        GetDlgItemText(mainDialog, IDC_WINSOCK, text, sizeof text);
        description = text;
        PostMessage(mainDialog, WM_COMMAND, static_cast<WPARAM>(IDC_EXIT), 0);
    });
    person.start();

    char commandLine[] = "--interval 5 nonsense";
    EXPECT_EQ(WinMain(1, 0, commandLine, SW_MINIMIZE), 0);
    EXPECT_EQ(boxes, GetParam().boxes);
    EXPECT_TRUE(boxBeforeDialog);
    EXPECT_EQ(description, wsaData.szDescription);
    if (GetParam().startupError == 0) {
        EXPECT_NE(description, "");
    }
    EXPECT_NE(ValueOf(Settings(), "Service"), "<missing>") << "Exit saved the settings";
    platform::testing::FailWSAStartup(0);
}

INSTANTIATE_TEST_SUITE_P(
    Starts, Startup,
    ::testing::Values(StartCase{"Normal", 0, {}},
                      StartCase{"VersionNotServed", 10092, {"WSAStartup Error = 10092"}},
                      StartCase{"NetworkNotReady", 10091, {"WSAStartup Error = 10091"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A dialog that cannot be built still ends in an orderly shutdown with exit code 0: the
// resources it is given hold everything but its template.
TEST_F(TorvinTest, EntryAnswersZeroWhenTheDialogCannotBeBuilt) {
    ProgramResources withoutTemplates = programResources;
    withoutTemplates.dialogCount = 0;
    UseProgramResources(withoutTemplates);
    char commandLine[] = "";
    EXPECT_EQ(WinMain(1, 0, commandLine, SW_SHOWNORMAL), 0);
    UseProgramResources(programResources);
    EXPECT_EQ(mainDialog, 0);
    EXPECT_FALSE(SettingsFileExists());
}

}  // namespace
}  // namespace apptest
