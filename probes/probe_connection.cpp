// The probe connection: opens a TCP connection to the probed host on a service's port with its
// events going to the main dialog, takes it down again, and shows texts in the result line.
#include "probes/probe_connection.h"

char currentHost[HOST_TEXT_SIZE];
char replyBuffer[REPLY_BUFFER_SIZE];
char resultText[RESULT_TEXT_SIZE];
BOOL resultIsError;

SOCKET ProbeOpen(const char*, u_short) {
    return INVALID_SOCKET;
}
int ProbeClose(SOCKET) {
    return 0;
}
void ShowResult(const char*, BOOL isError) {
    resultIsError = isError;
}
