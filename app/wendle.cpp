// The program's entry (placeholder until the main dialog lands).
#include "app/wendle.h"

#include "platform/entry.h"

HINSTANCE appInstance;
WSADATA wsaData;

int WinMain(HINSTANCE instance, HINSTANCE, char*, int)
{
    appInstance = instance;
    return 0;
}
