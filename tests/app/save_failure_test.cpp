// A save that fails reaches the one who pressed the button: one box with the file's path and
// the system's reason for each Go or Exit; Go's cycle goes on; the program then ends with 1
// and the old file stays whole. An ending from outside, which no one watches, shows no box.
#include <sys/stat.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "entry/ending_requests.h"
#include "platform/dialogs/dialog_calls.h"
#include "platform/dialogs/seams.h"
#include "platform/profile/seams.h"
#include "platform/system/entry.h"
#include "platform/windows/testing/hooks.h"
#include "support/files.h"
#include "support/private_mounts.h"
#include "torvin_fixture.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;

// Past this a test answers a box that nobody else took away.
constexpr int RESCUE_MS = 3000;
constexpr const char* OLD_SETTINGS = "[Default]\nHost=kept.example\n";

struct Failure {
    fs::path file;       // the settings file the save tries to write
    std::string reason;  // what the system says
    fs::path kept;       // a file of the old settings that must stay whole, if any
};

struct FailureCase {
    const char* name;
    // Makes saving into the folder fail; answers what the box is to tell, or an empty reason
    // when the failure cannot be made here.
    std::function<Failure(const fs::path& folder)> make;
};

void PrintTo(const FailureCase& row, std::ostream* out) {
    *out << row.name;
}

struct Box {
    std::string text;
    std::string caption;
    bool operator==(const Box&) const = default;
};

void PrintTo(const Box& box, std::ostream* out) {
    *out << box.caption << ": " << box.text;
}

Box SettingsNotSaved(const Failure& failure) {
    return {"Settings not saved\n\n" + failure.file.string() + "\n" + failure.reason, "Wendle16"};
}

class SaveFailure : public TorvinTest, public ::testing::WithParamInterface<FailureCase> {
   protected:
    void SetUp() override {
        TorvinTest::SetUp();
        folder_ = directory.path().toStdString();
        testsupport::WriteFile(folder_ / "WENDLE.INI", OLD_SETTINGS);
        failure_ = GetParam().make(folder_);
        if (failure_.reason.empty()) GTEST_SKIP() << "cannot make the failure here";
        platform::testing::SetProfileDirectory(failure_.file.parent_path());
        platform::testing::SetMessageBoxHandler(
            [this](const std::string& text, const std::string& caption) {
                boxes_.push_back({text, caption});
                return IDOK;
            });
    }
    void TearDown() override {
        platform::testing::SetMessageBoxHandler(nullptr);
        testsupport::UndoReadOnly(folder_);
        TorvinTest::TearDown();
    }
    void ExpectOldFileWhole() const {
        if (!failure_.kept.empty()) {
            EXPECT_EQ(testsupport::ReadFile(failure_.kept), OLD_SETTINGS);
        }
    }

    fs::path folder_;
    Failure failure_;
    std::vector<Box> boxes_;
};

TEST_P(SaveFailure, GoShowsOneBoxAndItsCycleGoesOn) {
    OpenWithTovoListener();
    for (int go = 1; go <= 2; ++go) {
        GoByHand();
        EXPECT_EQ(boxes_,
                  std::vector<Box>(static_cast<std::size_t>(go), SettingsNotSaved(failure_)))
            << "one box for each Go";
        EXPECT_EQ(Text(IDC_SENT), "1") << "the first tick went out";
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_GO)));
        Command(IDC_STOP);
    }
    ExpectOldFileWhole();
}

// While the box waits for its OK, the cycle that Go started runs: the first tick's probe goes
// out and later ticks count the time.
TEST_P(SaveFailure, GosCycleRunsWhileItsBoxIsUp) {
    platform::testing::SetMessageBoxHandler(nullptr);  // a real box
    OpenWithTovoListener();
    std::string sentUnderTheBox;
    std::string timeUnderTheBox;
    QTimer person;
    QObject::connect(&person, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (box == nullptr || Text(IDC_SENT) != "1") return;  // the first tick still runs
        KillTimer(dialog, timerId);
        PostMessage(dialog, WM_TIMER, 0, 0);
        platform::testing::ProcessMessages(100);
        sentUnderTheBox = Text(IDC_SENT);
        timeUnderTheBox = Text(IDC_TIME_ON_LINE);
        person.stop();
        box->close();
    });
    person.start(10);
    QTimer::singleShot(RESCUE_MS, [&] {
        person.stop();
        if (QWidget* box = QApplication::activeModalWidget()) box->close();
    });
    Command(IDC_GO);
    EXPECT_EQ(sentUnderTheBox, "1");
    EXPECT_EQ(timeUnderTheBox, "00:00:02") << "the first tick and the one posted under the box";
}

TEST_P(SaveFailure, ExitShowsOneBoxAndTheProgramEndsWithOne) {
    // Plays the person: once the dialog is up, presses Exit.
    QTimer person;
    person.setInterval(10);
    QObject::connect(&person, &QTimer::timeout, [&] {
        if (mainDialog == 0) return;
        person.stop();
        PostMessage(mainDialog, WM_COMMAND, static_cast<WPARAM>(IDC_EXIT), 0);
    });
    person.start();
    char commandLine[] = "";
    EXPECT_EQ(WinMain(1, 0, commandLine, SW_SHOWNORMAL), 1);
    EXPECT_EQ(boxes_, std::vector<Box>{SettingsNotSaved(failure_)});
    ExpectOldFileWhole();
}

TEST_P(SaveFailure, EndingFromOutsideShowsNoBoxAndEndsWithOne) {
    platform::EndingRequests requests;
    QTimer signal;
    signal.setInterval(10);
    QObject::connect(&signal, &QTimer::timeout, [&] {
        if (mainDialog == 0) return;
        signal.stop();
        requests.request();
    });
    signal.start();
    char commandLine[] = "";
    EXPECT_EQ(WinMain(1, 0, commandLine, SW_SHOWNORMAL), 1);
    EXPECT_EQ(boxes_, std::vector<Box>{}) << "no one is there to answer a box";
}

// Go's box is up, and no one answers it, when the ending comes: the box goes, and the program
// ends as Exit ends it.
TEST_P(SaveFailure, EndingWhileGosBoxIsUpTakesTheBoxAway) {
    platform::testing::SetMessageBoxHandler(nullptr);  // a real box
    platform::EndingRequests requests;
    bool pressedGo = false;
    bool rescued = false;
    QTimer steps;
    steps.setInterval(10);
    QObject::connect(&steps, &QTimer::timeout, [&] {
        if (mainDialog == 0) return;
        if (!pressedGo) {
            pressedGo = true;
            PostMessage(mainDialog, WM_COMMAND, static_cast<WPARAM>(IDC_GO), 0);
        } else if (QApplication::activeModalWidget() != nullptr) {
            steps.stop();
            requests.request();
        }
    });
    steps.start();
    QTimer rescue;
    QObject::connect(&rescue, &QTimer::timeout, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            rescued = true;
            box->close();
        }
    });
    rescue.start(RESCUE_MS);
    char commandLine[] = "";
    EXPECT_EQ(WinMain(1, 0, commandLine, SW_SHOWNORMAL), 1);
    EXPECT_TRUE(pressedGo);
    EXPECT_FALSE(rescued) << "the box waited for a person";
    ExpectOldFileWhole();
}

INSTANTIATE_TEST_SUITE_P(
    Failures, SaveFailure,
    ::testing::Values(
        FailureCase{"FolderAtTheFileName",
                    [](const fs::path& folder) {
                        fs::remove(folder / "WENDLE.INI");
                        fs::create_directory(folder / "WENDLE.INI");
                        return Failure{folder / "WENDLE.INI", std::strerror(EISDIR), {}};
                    }},
        FailureCase{"PipeAtTheFileName",
                    [](const fs::path& folder) {
                        fs::rename(folder / "WENDLE.INI", folder / "old.ini");
                        mkfifo((folder / "WENDLE.INI").c_str(), 0600);
                        return Failure{folder / "WENDLE.INI", "a named pipe, not a regular file",
                                       folder / "old.ini"};
                    }},
        FailureCase{"ReadOnlyFolder",
                    [](const fs::path& folder) {
                        const int error = testsupport::MakeReadOnly(folder);
                        return Failure{folder / "WENDLE.INI", error ? std::strerror(error) : "",
                                       folder / "WENDLE.INI"};
                    }},
        FailureCase{"ConfigurationFolderIsAFile",
                    [](const fs::path& folder) {
                        return Failure{folder / "WENDLE.INI" / "WENDLE.INI", std::strerror(ENOTDIR),
                                       folder / "WENDLE.INI"};
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace apptest
