// The settings file "WENDLE.INI", section "Default": every setting is loaded into its field
// when the dialog opens; Go writes most of them back and Exit writes the rest.
#include "app/settings.h"

#include "app/main_dialog.h"
#include "platform/dialogs/dialog_calls.h"
#include "platform/profile/profile.h"
#include "platform/windows/strings.h"
#include "platform/windows/window_system.h"
#include "probes/control_ids.h"
#include "probes/dialog.h"

namespace {

constexpr const char* SETTINGS_FILE = "WENDLE.INI";
constexpr const char* SECTION = "Default";

// A public time server that answers both the Time and the DayTime service.
constexpr const char* DEFAULT_HOST = "time.nist.gov";

// The longest value of any text setting, and room for its terminator.
constexpr int LONGEST_VALUE = 39;

struct FieldSetting {
    const char* key;
    int field;
    int chars;  // the longest text read from the file or taken from the field
    const char* defaultValue;
};

// In the order they are loaded and saved; the hourly rate comes last because Go does not
// save it.
constexpr FieldSetting fieldSettings[] = {
    {"Host", IDC_HOST, 39, DEFAULT_HOST}, {"Interval", IDC_INTERVAL, 19, "60"},
    {"User", IDC_USER, 24, " "},          {"TZ", IDC_ZONE, 19, "PST8PST"},
    {"Alarm", IDC_ALARM, 4, "60"},        {"GoMin", IDC_MINIMIZE, 4, "2"},
    {"Hourly Rate", IDC_RATE, 5, "0"},
};
constexpr int HOURLY_RATE = 6;  // index of "Hourly Rate" above

constexpr int SERVICE_CHARS = 24;

// Writes the text that a setting's field holds now, cut to the setting's length.
void SaveField(const FieldSetting& setting) {
    char value[LONGEST_VALUE + 1];
    GetDlgItemText(mainDialog, setting.field, value, setting.chars + 1);
    WritePrivateProfileString(SECTION, setting.key, value, SETTINGS_FILE);
}

}  // namespace

void LoadSettings() {
    char value[LONGEST_VALUE + 1];
    for (const FieldSetting& setting : fieldSettings) {
        GetPrivateProfileString(SECTION, setting.key, setting.defaultValue, value,
                                setting.chars + 1, SETTINGS_FILE);
        SetDlgItemText(mainDialog, setting.field, value);
    }
    SetDlgItemText(mainDialog, IDC_CHARGE, "$0.00");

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
    for (int i = 0; i < HOURLY_RATE; ++i) SaveField(fieldSettings[i]);

    autoStart = static_cast<WORD>(SendDlgItemMessage(mainDialog, IDC_AUTOSTART, BM_GETCHECK, 0, 0));
    char value[8];
    wsprintf(value, "%d", autoStart);
    WritePrivateProfileString(SECTION, "Autostart", value, SETTINGS_FILE);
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
}
