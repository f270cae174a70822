// Posting messages from inside the layer.
#pragma once

#include <functional>

#include "platform/windows/win_types.h"

namespace platform {

// Posts a message to a window. beforeDelivery, when given, runs just before the message is
// handled and answers whether it is still to be delivered: a timer uses it to know that its
// WM_TIMER no longer waits and to drop it once killed, a socket to drop the notices of a
// closed socket. A message whose window is gone by then is dropped too. Answers false when
// there is no such window.
bool PostWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                       std::function<bool()> beforeDelivery);

// Runs the task once the handling of the current message ends: when the outermost
// SendMessage returns, or sooner when the handler waits in an event loop of its own (a
// blocking call, a message box). Answers false, and keeps nothing, when no message is being
// handled.
bool AtEndOfMessage(std::function<void()> task);

// For an ending that can run no event loop (the display has gone): drops every posted message
// still waiting, delivers those posted since, without an event loop, until none waits (and
// answers whether there were any), and runs at once the tasks that wait for the end of the
// message being handled.
void DropPostedMessages();
bool DeliverPostedMessages();
void EndMessageHandlingNow();

}  // namespace platform
