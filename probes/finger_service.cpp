// The Finger service (RFC 1288, port 79): sends the user's name on the write event and shows
// the beginning of the answer.
#include "probes/services.h"

SOCKET fingerSocket = INVALID_SOCKET;

BOOL OpenFinger(const char*) {
    return FALSE;
}
void SendFingerQuery() {}
void ReadFingerReply() {}
void CloseFinger() {}
