// The services' open, read, write and close operations, called by the probe cycle.
#pragma once

#include "platform/sockets/winsock.h"

extern SOCKET dayTimeSocket;  // DayTime's and Time's connection; never both at once
extern SOCKET fingerSocket;

BOOL OpenTime(const char* host);
void ReadTimeReply();
void CloseTime();

BOOL OpenDayTime(const char* host);
void ReadDayTimeReply();
void CloseDayTime();

BOOL OpenQuote(const char* host);
void ReadQuoteReply();
void CloseQuote();

BOOL OpenUsers(const char* host);
void ReadUsersReply();
void CloseUsers();

BOOL OpenFinger(const char* host);
void SendFingerQuery();
void ReadFingerReply();
void CloseFinger();
