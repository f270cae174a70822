// Desktop notifications: a few words for a person who is not looking at the program's window,
// shown by the desktop's notification service. Nothing waits for the service, and where there
// is none nothing is shown.
#pragma once

#include "platform/windows/win_types.h"

// How urgent a notification is, as the desktop ranks them.
inline constexpr UINT NOTIFY_NORMAL = 1;
inline constexpr UINT NOTIFY_CRITICAL = 2;

// Shows a notification in place of the one the program showed before, with the summary and
// the body given as window texts are: bytes, shown as the result line shows them (plain text,
// never markup, each line break as one) and signed with the program's name, desktop entry and
// icon. Its default action brings the window back: restored if minimised, raised and active.
// Returns at once; the service's answer is awaited in the event loop. The first time that
// no notification service can be reached, standard error says why. Answers FALSE when there
// is no session bus to ask on.
BOOL NotifyDesktop(HWND window, const char* summary, const char* body, UINT urgency);
