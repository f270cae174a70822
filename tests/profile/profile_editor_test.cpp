// Another program writing the file while a save is under way, between its read and its
// rename, at each step: the save makes its writes in what that program left, so that every
// other key, section, comment and line end of that program's stays, and the keys the save
// writes take the save's values; a file that can no longer be read is not written over; a
// writer that never stops changing the file keeps the save waiting a few attempts at most.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/profile/profile.h"
#include "platform/profile/seams.h"
#include "profile_folder.h"

namespace profiletest {
namespace {

using platform::testing::SaveStep;
using testsupport::CountEntries;
using testsupport::ReadFile;
using testsupport::WriteFile;

constexpr const char* BEFORE = "[Default]\nHost=old\nAlarm=5\n";

// What the other program leaves: its own comment, key and section, a changed key the save
// also writes and one the save removes, and its own line ends.
std::string Edited(int version) {
    return "; edited\r\n[Default]\r\nHost=editor\r\nAlarm=9\r\nEditor=" + std::to_string(version) +
           "\r\n\r\n[Editor's]\r\nPane=left\r\n";
}

// What the save makes of the other program's file.
std::string SavedOver(int version) {
    return "; edited\r\n[Default]\r\nHost=program\r\nEditor=" + std::to_string(version) +
           "\r\nTZ=EST5EDT\r\n\r\n[Editor's]\r\nPane=left\r\n";
}

// The save's writes: a key it sets, one it adds, one it removes.
const std::string SAVED_OVER_NOTHING = "[Default]\nHost=program\nTZ=EST5EDT\n";

// As editors that save by a rename do.
void ReplaceWith(const fs::path& file, const std::string& text) {
    const fs::path fresh = file.parent_path() / "editor's new file";
    WriteFile(fresh, text);
    fs::rename(fresh, file);
}

// As editors that write into the file itself do.
void WriteInPlace(const fs::path& file, const std::string& text) {
    WriteFile(file, text);
}

struct EditorCase {
    const char* name;
    SaveStep when;
    // The other program's change; `version` counts its changes, from 1.
    std::function<void(const fs::path& file, int version)> edit;
    bool everyTime;        // again at each attempt of the save, not only the first
    std::string expected;  // the file afterwards; the reason when the save fails
    bool saved;
    int attempts;  // how often the save's new file stood under its name
};

void PrintTo(const EditorCase& row, std::ostream* out) {
    *out << row.name;
}

class OtherWriter : public ProfileMessages, public ::testing::WithParamInterface<EditorCase> {
    void TearDown() override {
        platform::testing::SetSaveStepHook(nullptr);
        ProfileMessages::TearDown();
    }
};

TEST_P(OtherWriter, BetweenTheReadAndTheRenameKeepsItsChanges) {
    const EditorCase& row = GetParam();
    const fs::path path = directory_ / "WENDLE.INI";
    WriteFile(path, BEFORE);
    int versions = 0;
    int attempts = 0;
    platform::testing::SetSaveStepHook([&](SaveStep step) {
        if (step == SaveStep::Named) ++attempts;
        if (step == row.when && (row.everyTime || versions == 0)) row.edit(path, ++versions);
    });
    BOOL saved = FALSE;
    ::testing::internal::CaptureStderr();
    InOneMessage([&] {
        WritePrivateProfileString("Default", "Host", "program", "WENDLE.INI");
        WritePrivateProfileString("Default", "TZ", "EST5EDT", "WENDLE.INI");
        WritePrivateProfileString("Default", "Alarm", nullptr, "WENDLE.INI");
        saved = WritePrivateProfileString(nullptr, nullptr, nullptr, "WENDLE.INI");
    });
    const std::string told = ::testing::internal::GetCapturedStderr();
    platform::testing::SetSaveStepHook(nullptr);

    EXPECT_EQ(saved, row.saved ? TRUE : FALSE) << told;
    EXPECT_EQ(attempts, row.attempts);
    if (row.saved) {
        EXPECT_EQ(ReadFile(path), row.expected);
    } else {
        char failure[512];
        GetProfileSaveFailure(failure, sizeof failure);
        EXPECT_EQ(failure, path.string() + "\n" + row.expected);
        EXPECT_FALSE(fs::is_regular_file(path)) << "what could not be read was written over";
    }
    EXPECT_EQ(CountEntries(directory_), 1u) << "a temporary file stayed";
}

void Replace(const fs::path& file, int version) {
    ReplaceWith(file, Edited(version));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, OtherWriter,
    ::testing::Values(
        EditorCase{"ReplacesTheFileAfterTheRead", SaveStep::Read, Replace, false, SavedOver(1),
                   true, 2},
        EditorCase{"ReplacesTheFileAfterTheNewFileIsWritten", SaveStep::Written, Replace, false,
                   SavedOver(1), true, 2},
        EditorCase{"ReplacesTheFileJustBeforeTheRename", SaveStep::Named, Replace, false,
                   SavedOver(1), true, 2},
        EditorCase{"WritesIntoTheFile", SaveStep::Named,
                   [](const fs::path& file, int version) { WriteInPlace(file, Edited(version)); },
                   false, SavedOver(1), true, 2},
        EditorCase{"RemovesTheFile", SaveStep::Named,
                   [](const fs::path& file, int) { fs::remove(file); }, false, SAVED_OVER_NOTHING,
                   true, 2},
        EditorCase{"PutsAPipeInItsPlace", SaveStep::Named,
                   [](const fs::path& file, int) {
                       fs::remove(file);
                       mkfifo(file.c_str(), 0600);
                   },
                   false, "a named pipe, not a regular file", false, 1},
        // The last attempt replaces what the one before it read: the fourth change is lost.
        EditorCase{"NeverStopsReplacingTheFile", SaveStep::Named, Replace, true, SavedOver(3), true,
                   4}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace profiletest
