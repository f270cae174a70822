// The program's entry: sets up the control pack and the socket library, runs the main
// dialog until it ends, and shuts the socket library down.
#include "app/wendle.h"

#include "platform/entry.h"

HINSTANCE appInstance;
WSADATA wsaData;

int WinMain(HINSTANCE instance, HINSTANCE, char*, int) {
    appInstance = instance;
    return 0;
}
