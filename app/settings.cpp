// The settings file "WENDLE.INI", section "Default": every setting is loaded into its field
// when the dialog opens; Go writes most of them back and Exit writes the rest.
#include "app/settings.h"

#include <algorithm>

#include "app/fields.h"
#include "app/main_dialog.h"
#include "app/probe_cycle.h"
#include "app/version.h"
#include "app/wendle.h"
#include "platform/dialogs/dialog_calls.h"
#include "platform/profile/profile.h"
#include "platform/windows/strings.h"
#include "platform/windows/window_system.h"
#include "probes/dialog_state.h"
#include "resources/control_ids.h"

namespace {

constexpr const char* SETTINGS_FILE = "WENDLE.INI";
constexpr const char* SECTION = "Default";

// A public time server that answers both the Time and the DayTime service.
constexpr const char* DEFAULT_HOST = "time.nist.gov";

struct FieldSetting {
    const char* key;
    int field;  // its longest text, read from the file or taken from the field, in fieldLengths
    const char* defaultValue;
    bool savedAtGo;  // Exit saves every one
};

// In the order they are loaded and saved.
constexpr FieldSetting fieldSettings[] = {
    {"Host", IDC_HOST, DEFAULT_HOST, true}, {"Interval", IDC_INTERVAL, "60", true},
    {"User", IDC_USER, " ", true},          {"TZ", IDC_ZONE, "PST8PST", true},
    {"Alarm", IDC_ALARM, "60", true},       {"GoMin", IDC_MINIMIZE, "2", true},
    {"Hourly Rate", IDC_RATE, "0", false},
};
static_assert(std::ranges::all_of(fieldSettings,
                                  [](const FieldSetting& s) { return FieldChars(s.field) > 0; }));

constexpr int SERVICE_CHARS = 24;

// The file's path and the system's reason; a longer path is cut.
constexpr int FAILURE_CHARS = 960;

// Writes the text that a setting's field holds now, cut to the setting's length.
void SaveField(const FieldSetting& setting) {
    char value[LONGEST_FIELD_CHARS + 1];
    GetDlgItemText(mainDialog, setting.field, value, FieldChars(setting.field) + 1);
    WritePrivateProfileString(SECTION, setting.key, value, SETTINGS_FILE);
}

// Makes the writes before it reach the file now, while the person who pressed the button is
// there to learn that they did not: one box with the file's path and the system's reason.
// Answers whether they were saved.
BOOL SaveNow() {
    if (WritePrivateProfileString(nullptr, nullptr, nullptr, SETTINGS_FILE)) return TRUE;
    char failure[FAILURE_CHARS + 1];
    GetProfileSaveFailure(failure, sizeof failure);
    char message[FAILURE_CHARS + 32];
    wsprintf(message, "Settings not saved\n\n%s", failure);
    MessageBox(mainDialog, message, WENDLE_NAME, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
}

}  // namespace

void LoadSettings() {
    char value[LONGEST_FIELD_CHARS + 1];
    for (const FieldSetting& setting : fieldSettings) {
        GetPrivateProfileString(SECTION, setting.key, setting.defaultValue, value,
                                FieldChars(setting.field) + 1, SETTINGS_FILE);
        SetDlgItemText(mainDialog, setting.field, value);
    }
    SetDlgItemText(mainDialog, IDC_CHARGE, NO_CHARGE_TEXT);

    autoStart = static_cast<WORD>(GetPrivateProfileInt(SECTION, "AutoStart", 0, SETTINGS_FILE));
    SendDlgItemMessage(mainDialog, IDC_AUTOSTART, BM_SETCHECK, autoStart, 0);

    char service[SERVICE_CHARS + 1];
    GetPrivateProfileString(SECTION, "Service", "Tovo", service, sizeof service, SETTINGS_FILE);
    int selected = IDC_TOVO;
    if (lstrcmpi(service, "DayTime") == 0)
        selected = IDC_DAYTIME;
    else if (lstrcmpi(service, "Time") == 0)
        selected = IDC_TIME;
    // Posted, so that the button's hiding and showing of fields runs once the dialog is up.
    PostMessage(mainDialog, WM_COMMAND, static_cast<WPARAM>(selected), 0);
    CheckRadioButton(mainDialog, IDC_TOVO, IDC_USERS, selected);
}

void SaveGoSettings() {
    for (const FieldSetting& setting : fieldSettings)
        if (setting.savedAtGo) SaveField(setting);

    autoStart = static_cast<WORD>(SendDlgItemMessage(mainDialog, IDC_AUTOSTART, BM_GETCHECK, 0, 0));
    char value[8];
    wsprintf(value, "%d", autoStart);
    WritePrivateProfileString(SECTION, "Autostart", value, SETTINGS_FILE);
    SaveNow();
}

void SaveExitSettings() {
    for (const FieldSetting& setting : fieldSettings) SaveField(setting);

    // Quote, Finger and Users are not written, so the file keeps its earlier service.
    if (SendDlgItemMessage(mainDialog, IDC_TOVO, BM_GETCHECK, 0, 0) != 0)
        WritePrivateProfileString(SECTION, "Service", "Tovo", SETTINGS_FILE);
    if (SendDlgItemMessage(mainDialog, IDC_TIME, BM_GETCHECK, 0, 0) != 0)
        WritePrivateProfileString(SECTION, "Service", "Time", SETTINGS_FILE);
    if (SendDlgItemMessage(mainDialog, IDC_DAYTIME, BM_GETCHECK, 0, 0) != 0)
        WritePrivateProfileString(SECTION, "Service", "DayTime", SETTINGS_FILE);
    if (!SaveNow()) exitStatus = 1;
}
