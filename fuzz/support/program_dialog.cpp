// Opening the program's main dialog for a fuzz target.
#include "support/program_dialog.h"

#include <QApplication>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "app/main_dialog.h"
#include "app/wendle.h"
#include "platform/control_pack/control_pack.h"
#include "platform/dialogs/dialog_calls.h"
#include "platform/dialogs/dialog_template.h"
#include "platform/dialogs/testing/hooks.h"
#include "platform/profile/seams.h"
#include "platform/system/seams.h"
#include "resources/control_ids.h"

namespace fuzzstub {

// Sets up what the main dialog needs in a fuzz run, creates it and reads its result line back. The
// settings folder, clock recorder, resources and socket library are in place before the dialog is
// created.
HWND OpenProgramDialog(int* argc, char*** argv, const std::string& name) {
    // The last argument 0 keeps a platform that the environment already names.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication application(*argc, *argv);
    static std::string directory = "/tmp/wendle-" + name + ".XXXXXX";
    if (mkdtemp(directory.data()) == nullptr) std::abort();
    // The string is static and built before this handler is registered, so the handler runs at
    // exit before the string is destroyed.
    std::atexit([] { std::filesystem::remove_all(directory); });
    platform::testing::SetProfileDirectory(directory);
    platform::testing::SetClockRecorder([](std::int64_t) { return 0; });
    UseProgramResources(programResources);
    PackRegister(0);
    WSAStartup(0x0101, &wsaData);
    const HWND dialog = platform::testing::CreateDialogFromResource("Torvin", Torvin);
    if (dialog == 0) std::abort();
    return dialog;
}

std::string ResultLine(HWND dialog) {
    char text[1024];
    GetDlgItemText(dialog, IDC_RESULT, text, sizeof text);
    return text;
}

}  // namespace fuzzstub
