// The settings file: what opening the dialog loads, what Go and Exit write back.
#include <set>

#include "platform/dialogs/testing/hooks.h"
#include "platform/windows/testing/hooks.h"
#include "platform/windows/window_system.h"
#include "torvin_fixture.h"

namespace apptest {
namespace {

using SettingsTest = TorvinTest;

// The keys are compared as an exact set, so an eighth key fails this test as surely as a lost one.
// Service and Hourly Rate are not in the set: Exit writes those, as ExitSaving shows.
TEST_F(SettingsTest, FreshStartLoadsTheDefaultsAndGoWritesOnlyItsKeys) {
    Open();
    EXPECT_EQ(Text(IDC_HOST), "time.nist.gov");
    EXPECT_EQ(Text(IDC_INTERVAL), "60");
    EXPECT_EQ(Text(IDC_ZONE), "PST8PST");
    EXPECT_EQ(Text(IDC_MINIMIZE), "2");
    EXPECT_EQ(Text(IDC_ALARM), "60");
    EXPECT_EQ(Text(IDC_RATE), "0");
    EXPECT_EQ(Text(IDC_CHARGE), "$0.00");
    EXPECT_TRUE(Checked(IDC_TOVO));
    EXPECT_FALSE(Checked(IDC_AUTOSTART));
    EXPECT_FALSE(SettingsFileExists()) << "opening the dialog must not write the file";

    // The check that no file exists has to come before this press, because Go creates the file.
    Command(IDC_GO);
    const Entries entries = Settings();
    // A set drops repeats, so this tells which keys were written but not how often; the next test
    // counts an entry.
    std::set<std::string> keys;
    for (const auto& entry : entries) keys.insert(entry.first);
    EXPECT_EQ(keys, (std::set<std::string>{"Host", "Interval", "User", "TZ", "Alarm", "GoMin",
                                           "Autostart"}));
    EXPECT_EQ(ValueOf(entries, "Autostart"), "0");
    EXPECT_EQ(ValueOf(entries, "Host"), "time.nist.gov");
    EXPECT_EQ(ValueOf(entries, "Interval"), "60");
}

TEST_F(SettingsTest, AutostartInCapitalsSetsTheBoxAndGoRewritesThatEntry) {
    // The file already holds 1 and the ticked box makes Go write 1 again, so the value alone could
    // not tell an updated entry from an added one. The count below can.
    WriteSettings("[Default]\r\nAUTOSTART=1\r\n");
    Open();
    EXPECT_TRUE(Checked(IDC_AUTOSTART));
    Command(IDC_GO);
    const Entries entries = Settings();
    EXPECT_EQ(CountOf(entries, "autostart"), 1) << "Go must update the entry, not add one";
    EXPECT_EQ(ValueOf(entries, "autostart"), "1");
}

// Two lengths are at work: a host of 50 characters fits and comes through whole, while a user of
// 30 is cut to 24 on loading.
TEST_F(SettingsTest, FieldsKeepTheirLengthAndTextsThatAreNoNumbers) {
    const std::string longHost(50, 'h');
    WriteSettings("[Default]\nHost=" + longHost +
                  "\nInterval=30x\nTZ=EST5EDT\nUser=" + std::string(30, 'u') + "\n");
    Open();
    EXPECT_EQ(Text(IDC_HOST), longHost);
    EXPECT_EQ(Text(IDC_USER), std::string(24, 'u'));
    EXPECT_EQ(Text(IDC_ZONE), "EST5EDT");
    // Opening must leave the entry alone; this is the state to compare with after Exit.
    EXPECT_EQ(ValueOf(Settings(), "Interval"), "30x");
    // Exit writes what the fields hold, so "30x" survives only if the field kept the text and not
    // the number read from it.
    Command(IDC_EXIT);
    EXPECT_EQ(ValueOf(Settings(), "Host"), longHost);
    EXPECT_EQ(ValueOf(Settings(), "Interval"), "30x") << "saved as typed, not as read";
}

// The host is kept as far as a probe uses it (255 characters), so that the next start probes
// the host that was typed.
TEST_F(SettingsTest, HostIsKeptAsFarAsAProbeUsesIt) {
    // 250 letters and the 5 of ".host" make 255, exactly the limit, so nothing of it may be cut.
    const std::string typed = std::string(250, 'a') + ".host";
    // 102400 characters come in from the file and 255 stay. Exit then writes the shortened host
    // back.
    WriteSettings("[Default]\nHost=" + std::string(100 * 1024, 'h') + "\n");
    Open();
    EXPECT_EQ(Text(IDC_HOST), std::string(255, 'h')) << "a 100 KB host in the file";
    Command(IDC_EXIT);
    EXPECT_EQ(ValueOf(Settings(), "Host"), std::string(255, 'h'));

    // The second half plays a new start. The old dialog goes first, then Open loads the 255
    // letters just saved, and SetText replaces them. That tests the limit on typing, where the
    // first half tested the limit on loading.
    platform::testing::DestroyDialog(dialog);
    Open();
    SetText(IDC_HOST, typed.c_str());
    Command(IDC_EXIT);
    EXPECT_EQ(ValueOf(Settings(), "Host"), typed) << "a host typed in full";
}

// One saved Service line and the state the dialog must open in. zoneShown covers both the zone
// field and its label.
struct ServiceCase {
    const char* name;
    const char* fileLine;  // the Service line of the file, empty for none
    int selected;
    bool zoneShown;
};

// GoogleTest finds this by the argument's type and uses it to print a row by name in its messages
// instead of as raw bytes.
void PrintTo(const ServiceCase& row, std::ostream* out) {
    *out << row.name;
}

class ServiceLoading : public TorvinTest, public ::testing::WithParamInterface<ServiceCase> {};

TEST_P(ServiceLoading, SelectsTheSavedServiceAndShowsItsFields) {
    // The section is in small letters here and "[Default]" elsewhere, so each row also needs
    // section names to match in any case. A row with an empty fileLine leaves a blank line.
    WriteSettings(std::string("[default]\n") + GetParam().fileLine + "\n");
    Open();
    // Walks the button ids as numbers, so the service ids must stay consecutive from IDC_TOVO to
    // IDC_USERS. Checking the unselected buttons too catches a second one left on.
    for (int id = IDC_TOVO; id <= IDC_USERS; ++id)
        EXPECT_EQ(Checked(id), id == GetParam().selected) << "button " << id;
    EXPECT_EQ(Visible(IDC_ZONE), GetParam().zoneShown);
    EXPECT_EQ(Visible(IDC_ZONE_LABEL), GetParam().zoneShown);
    // This holds for the Finger row as well, since a saved Finger opens as Tovo.
    EXPECT_FALSE(Visible(IDC_USER)) << "no service opens with the user field";
    EXPECT_FALSE(Visible(IDC_USER_LABEL));
}

INSTANTIATE_TEST_SUITE_P(
    Services, ServiceLoading,
    ::testing::Values(ServiceCase{"MissingMeansTovo", "", IDC_TOVO, false},
                      ServiceCase{"TimeInAnyCase", "service=tImE", IDC_TIME, true},
                      ServiceCase{"DayTimeInCapitals", "SERVICE=DAYTIME", IDC_DAYTIME, false},
                      ServiceCase{"QuoteOpensAsTovo", "Service=Quote", IDC_TOVO, false},
                      ServiceCase{"FingerOpensAsTovo", "Service=Finger", IDC_TOVO, false},
                      ServiceCase{"UsersOpensAsTovo", "Service=Users", IDC_TOVO, false},
                      ServiceCase{"NonsenseMeansTovo", "Service=Telnet", IDC_TOVO, false}),
    [](const auto& info) { return std::string(info.param.name); });

// One way of leaving the dialog with one button selected, and the service the file must hold
// afterwards.
struct ExitCase {
    const char* name;
    int selected;
    const char* savedService;                // what "Service" holds afterwards
    bool byClose;                            // the window's Close command rather than Exit
    // The rows that expect DayTime start from another service; with this default they would pass
    // even if nothing were saved.
    const char* earlierService = "DayTime";  // what the file held before
};

void PrintTo(const ExitCase& row, std::ostream* out) {
    *out << row.name;
}

class ExitSaving : public TorvinTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitSaving, SavesEverySettingAndTheServiceOfTheThreeShownButtons) {
    // The file starts with Service alone, so the other keys found at the end were written by this
    // save.
    WriteSettings(std::string("[Default]\nService=") + GetParam().earlierService + "\n");
    Open();
    Select(GetParam().selected);
    SetText(IDC_RATE, "2.5");
    if (GetParam().byClose) {
        // PostMessage only queues the close, so messages must be processed before the result is
        // looked at. The Exit branch needs no such wait.
        PostMessage(dialog, WM_CLOSE, 0, 0);
        platform::testing::ProcessMessages(500);
    } else {
        EXPECT_EQ(Command(IDC_EXIT), TRUE);
    }
    int result = 0;
    EXPECT_TRUE(platform::testing::DialogEnded(dialog, &result));
    // Both ways out must end the dialog with the same result.
    EXPECT_EQ(result, 1);
    const Entries entries = Settings();
    EXPECT_EQ(ValueOf(entries, "Service"), GetParam().savedService);
    EXPECT_EQ(ValueOf(entries, "Hourly Rate"), "2.5");
    EXPECT_EQ(CountOf(entries, "Autostart"), 0) << "only Go writes Autostart";
    for (const char* key : {"Host", "Interval", "User", "TZ", "Alarm", "GoMin"})
        EXPECT_EQ(CountOf(entries, key), 1) << key;
}

// Quote and Finger are selected although their buttons are hidden; the save must then leave the
// earlier DayTime in place.
INSTANTIATE_TEST_SUITE_P(
    Exits, ExitSaving,
    ::testing::Values(ExitCase{"ExitSavesTovo", IDC_TOVO, "Tovo", false},
                      ExitCase{"ExitSavesTime", IDC_TIME, "Time", false},
                      ExitCase{"CloseSavesTime", IDC_TIME, "Time", true},
                      ExitCase{"CloseSavesTovo", IDC_TOVO, "Tovo", true},
                      ExitCase{"QuoteKeepsTheEarlierService", IDC_QUOTE, "DayTime", false},
                      ExitCase{"FingerKeepsTheEarlierService", IDC_FINGER, "DayTime", true},
                      ExitCase{"ExitSavesDayTime", IDC_DAYTIME, "DayTime", false, "Time"},
                      ExitCase{"CloseSavesDayTime", IDC_DAYTIME, "DayTime", true, "Tovo"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace apptest
