// The probe connection: a short-lived TCP connection to the host on a service's port, whose
// events go to the main dialog, and the result line.
#pragma once

#include "platform/sockets/winsock.h"

inline constexpr UINT WM_SOCKET_NOTIFY = WM_USER + 1;

// Sized for what their producers can give: a host text of 255 characters, one receive of 255
// bytes with its terminator, the longest success text of a service (349 characters).
inline constexpr int HOST_TEXT_SIZE = 256;
inline constexpr int REPLY_BUFFER_SIZE = 256;
inline constexpr int REPLY_RECEIVE_SIZE = 255;
inline constexpr int RESULT_TEXT_SIZE = 350;
// The longest text the line shows is an open's failure, the lookup's: 136 characters besides a
// host text of up to 255.
inline constexpr int OPEN_MESSAGE_SIZE = 136 + HOST_TEXT_SIZE;

// The host of the probe opened last, as typed; an IPv6 address without the brackets typed
// around it.
extern char currentHost[HOST_TEXT_SIZE];
extern char replyBuffer[REPLY_BUFFER_SIZE];  // the bytes of one receive
extern char resultText[RESULT_TEXT_SIZE];    // the text last formatted for the result line
extern BOOL resultIsError;                   // isError of the last ShowResult
// Set when the open in progress was given up by Stop: its failure is not told.
extern BOOL openAbandoned;

// Connects to host:port (each of the host's addresses in turn, until one connects) and asks
// for read and write events on the main dialog; answers the socket, or INVALID_SOCKET after
// showing the reason as an error.
SOCKET ProbeOpen(const char* host, u_short port);
// Half-closes, drains and closes the connection; shows nothing.
int ProbeClose(SOCKET s);
// Ends the open that waits in a blocking call (a lookup or a connect) at once, for a cycle that
// has stopped: the open then fails without a word.
void AbandonProbeOpen();
// Shows a text in the result line, red when isError is set and blue when it is not.
void ShowResult(const char* text, BOOL isError);
