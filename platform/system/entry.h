// The program's entry, called once by the process entry with the window system running.
#pragma once

#include "platform/windows/win_types.h"

int WinMain(HINSTANCE instance, HINSTANCE previousInstance, char* commandLine, int show);
