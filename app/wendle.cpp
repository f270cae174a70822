// The program's entry: sets up the control pack and the socket library, runs the main
// dialog until it ends, and shuts the socket library down; answers 1 when Exit could not save
// the settings, else 0.
#include "app/wendle.h"

#include "app/main_dialog.h"
#include "platform/control_pack/control_pack.h"
#include "platform/dialogs/dialog_calls.h"
#include "platform/system/entry.h"
#include "platform/windows/strings.h"

HINSTANCE appInstance;
WSADATA wsaData;
int exitStatus;

namespace {

constexpr WORD WINSOCK_VERSION_1_1 = 0x0101;

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE, char*, int) {
    PackRegister(instance);
    PackGetVersion();

    const int started = WSAStartup(WINSOCK_VERSION_1_1, &wsaData);
    if (started != 0) {
        // The dialog still opens; every probe will then report the socket library's error.
        char message[60];
        wsprintf(message, "WSAStartup Error = %d", started);
        MessageBox(0, message, nullptr, MB_OK);
    }

    appInstance = instance;

    const DLGPROC procedure = MakeProcInstance(Torvin, appInstance);
    PackDialogBox(appInstance, "Torvin", 0, procedure);
    FreeProcInstance(procedure);

    WSACleanup();
    // 1 tells whoever started the program that the settings were lost.
    return exitStatus;
}
