// The text services: DayTime (RFC 867, port 13), Quote of the Day (RFC 865, port 17) and
// Active Users (RFC 866, port 11) answer a bare connection with a text that is shown.
#include "probes/services.h"

SOCKET quoteSocket = INVALID_SOCKET;
SOCKET usersSocket = INVALID_SOCKET;

BOOL OpenDayTime(const char*) {
    return FALSE;
}
void ReadDayTimeReply() {}
void CloseDayTime() {}
BOOL OpenQuote(const char*) {
    return FALSE;
}
void ReadQuoteReply() {}
void CloseQuote() {}
BOOL OpenUsers(const char*) {
    return FALSE;
}
void ReadUsersReply() {}
void CloseUsers() {}
