// The main dialog opened modelessly from its template, for the tests of this group.
#include "torvin_fixture.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <algorithm>
#include <cctype>

#include "platform/dialogs/dialog_calls.h"
#include "platform/dialogs/testing/hooks.h"
#include "platform/profile/seams.h"
#include "platform/system/seams.h"
#include "platform/windows/testing/hooks.h"
#include "platform/windows/window_system.h"

namespace apptest {

namespace {

// Writing, reading and the check for existence all go through this path, in the directory that
// SetUp passes on as the profile directory.
QString SettingsPath(const QTemporaryDir& directory) {
    return QDir(directory.path()).filePath("WENDLE.INI");
}

bool SameKey(const std::string& a, const std::string& b) {
    // With both ends given, std::equal also returns false for keys of different length. The casts
    // are needed because tolower is undefined for negative char values.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

// Shows whether a key stands in the file more than once, which ValueOf hides by returning the
// first match.
int CountOf(const Entries& entries, const std::string& key) {
    return static_cast<int>(std::count_if(entries.begin(), entries.end(), [&](const auto& entry) {
        return SameKey(entry.first, key);
    }));
}

std::string ValueOf(const Entries& entries, const std::string& key) {
    for (const auto& [name, value] : entries)
        if (SameKey(name, key)) return value;
    // Keeps a key that is absent apart from one that is there with an empty value.
    return "<missing>";
}

void TorvinTest::SetUp() {
    ASSERT_TRUE(directory.isValid());
    platform::testing::SetProfileDirectory(directory.path().toStdString());
    // Into the program's own record, as the entry starts it.
    WSAStartup(0x0101, &wsaData);
}

void TorvinTest::TearDown() {
    // Goes first, while the settings directory and the socket library are still set up. A test
    // that opened no dialog still has 0 here.
    if (dialog != 0) platform::testing::DestroyDialog(dialog);
    platform::testing::SetProfileDirectory("");
    WSACleanup();
}

void TorvinTest::WriteSettings(const std::string& text) const {
    QFile file(SettingsPath(directory));
    // A fatal failure leaves just this helper, so a caller that must not go on has to wrap the
    // call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.data(), static_cast<qint64>(text.size()));
}

Entries TorvinTest::Settings() const {
    Entries entries;
    QFile file(SettingsPath(directory));
    // A file that cannot be opened gives the same empty list as one without entries;
    // SettingsFileExists tells a missing file apart.
    if (!file.open(QIODevice::ReadOnly)) return entries;
    bool inDefault = false;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromLatin1(raw).trimmed();
        if (line.startsWith('[')) {
            inDefault = line.compare("[Default]", Qt::CaseInsensitive) == 0;
        } else if (inDefault && line.contains('=')) {
            // The first equals sign divides the line, so a value may hold more of them. Blanks
            // after the sign stay in the value: "Rate = 5" gives the key "Rate" and the value "
            // 5".
            const qsizetype equals = line.indexOf('=');
            entries.emplace_back(line.left(equals).trimmed().toStdString(),
                                 line.mid(equals + 1).toStdString());
        }
    }
    return entries;
}

bool TorvinTest::SettingsFileExists() const {
    return QFile::exists(SettingsPath(directory));
}

void TorvinTest::Open() {
    dialog = platform::testing::CreateDialogFromResource("Torvin", Torvin);
    ASSERT_NE(dialog, 0);
    platform::testing::ProcessMessages(500);
}

void TorvinTest::OpenWithTovoListener() {
    // Listens before the dialog exists, so no probe can come too early. As a member it lives until
    // the fixture is destroyed, after TearDown.
    tovoListener = std::make_unique<testsupport::LoopbackServer>(
        testsupport::TOVO_PORT, testsupport::Behaviour::CloseAtOnce());
    ASSERT_TRUE(tovoListener->listening()) << tovoListener->error();
    Open();
    SetText(IDC_HOST, "127.0.0.1");
}

std::string TorvinTest::Text(int id) const {
    // A longer text arrives cut to 511 characters and the closing zero.
    char text[512];
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

void TorvinTest::SetText(int id, const char* text) const {
    SetDlgItemText(dialog, id, text);
}

BOOL TorvinTest::Command(int id) const {
    return static_cast<BOOL>(SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id), 0));
}

bool TorvinTest::Checked(int id) const {
    return SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0) != 0;
}

bool TorvinTest::Visible(int id) const {
    return IsWindowVisible(GetDlgItem(dialog, id)) != 0;
}

void TorvinTest::Select(int id) const {
    // Moves the mark but sends the dialog no command, so the command follows by itself. The call
    // clears the other buttons with ids from IDC_TOVO to IDC_USERS, so those ids must stay in one
    // run.
    CheckRadioButton(dialog, IDC_TOVO, IDC_USERS, id);
    Command(id);
}

void TorvinTest::GoByHand() const {
    Command(IDC_GO);
    // Command returns after Go has been handled, so timerId is set by now. The timer must stop
    // before messages are processed, or real ticks could slip in among those the test counts.
    KillTimer(dialog, timerId);
    platform::testing::ProcessMessages(1000);
}

void TorvinClockRefused::SetUp() {
    TorvinTest::SetUp();
    platform::testing::SetClockRecorder([](std::int64_t) { return 1; });
}

void TorvinClockRefused::TearDown() {
    // The recorder is not part of the fixture object, so it has to be cleared here or the refusal
    // would carry over into later tests.
    platform::testing::SetClockRecorder(nullptr);
    TorvinTest::TearDown();
}

}  // namespace apptest
