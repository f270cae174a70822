// The services' open, read, write and close operations, called by the probe cycle. A read
// answers TRUE when the probe is over (the cycle then closes it) and FALSE when more of the
// reply is to come on a later read event.
#pragma once

#include "platform/sockets/winsock.h"

// The desktop time service's answer to a Time reply's clock setting, with lParam 0 when it set
// the clock, else the error that ClockErrorText puts in words.
inline constexpr UINT WM_CLOCK_NOTIFY = WM_USER + 2;

extern SOCKET dayTimeSocket;  // DayTime's and Time's connection; never both at once
extern SOCKET fingerSocket;
extern BOOL clockAsked;  // a Time reply's clock setting waits for the time service's answer
// The line shown last for a Time reply says that the clock was not set (for want of a service,
// its refusal, a moment before 1980...).
extern BOOL clockNotSet;

BOOL OpenTime(const char* host);
BOOL ReadTimeReply();
void CloseTime();
// The time service's answer (or the notice that it is slow), posted as WM_CLOCK_NOTIFY.
void ReadClockAnswer(int error);
// Go: a refusal of the last run is not taken as this run's answer, nor is its clock taken as
// not set.
void ForgetClockRefusal();

BOOL OpenDayTime(const char* host);
BOOL ReadDayTimeReply();
void CloseDayTime();

BOOL OpenQuote(const char* host);
BOOL ReadQuoteReply();
void CloseQuote();

BOOL OpenUsers(const char* host);
BOOL ReadUsersReply();
void CloseUsers();

BOOL OpenFinger(const char* host);
void SendFingerQuery();
BOOL ReadFingerReply();
void CloseFinger();
