// Requests from outside to end the program: SIGTERM, SIGINT and SIGHUP, the end of the desktop
// session, and the loss of the display. Each runs the running dialog's Close command, as its
// close button does, so the program ends the way it always does when closed: settings saved,
// exit code 0 (after a lost display, the window system's own, 1). Once an ending has begun,
// further ending signals change nothing until the process has ended with its own status.
#pragma once

#include <memory>

namespace platform {

class EndingRequests {
   public:
    // Takes over the three signals (SIGHUP not when it was ignored at start, as nohup leaves
    // it), and watches the window system's messages for the display's loss; needs the
    // application object. Destroyed (the program is ending), it leaves the signals ignored.
    EndingRequests();
    ~EndingRequests();
    EndingRequests(const EndingRequests&) = delete;
    EndingRequests& operator=(const EndingRequests&) = delete;

    // What one request does: closes the running dialog once; later requests change nothing.
    // Answers once the Close command has been handed to a dialog (it may still be ending).
    void request();
    // The session's end: the request, then the events it needs until the dialog has ended,
    // because the session ends the application's loops as soon as this returns.
    void endForSession();
    // The display has gone, and the window system ends the process as soon as this returns:
    // the Close command and what it posts run here, without an event loop, and what waited for
    // the display is dropped.
    void endForLostDisplay();

    struct State;  // the signal pipe and what has been requested; in the source only

   private:
    std::unique_ptr<State> state_;
};

}  // namespace platform
