// The program's entry and what it keeps for the whole run.
#pragma once

#include "platform/sockets/winsock.h"

extern HINSTANCE appInstance;  // the program's instance, kept for the whole run
extern WSADATA wsaData;        // what the socket library told of itself at start-up
extern int exitStatus;         // what the entry answers: 0, or 1 when Exit could not save
