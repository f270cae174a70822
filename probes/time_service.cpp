// The Time service (RFC 868, port 37): reads the server's four bytes, sets the clock under the
// typed zone and shows the date.
#include "probes/services.h"

SOCKET dayTimeSocket = INVALID_SOCKET;

BOOL OpenTime(const char*) {
    return FALSE;
}
void ReadTimeReply() {}
void CloseTime() {}
