// A stand-in for the main dialog in the program's tests: the fields and counters the probes
// use, the result line coloured from the error flag, and socket events handed to the test.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/windows/win_types.h"

namespace testsupport {

inline constexpr COLORREF ERROR_COLOUR = RGB(255, 0, 0);
inline constexpr COLORREF RESULT_COLOUR = RGB(0, 0, 255);

// Makes the dialog and keeps it in mainDialog while it lives. One at a time.
class ProbeDialog {
   public:
    ProbeDialog();
    ~ProbeDialog();
    ProbeDialog(const ProbeDialog&) = delete;
    ProbeDialog& operator=(const ProbeDialog&) = delete;

    HWND handle() const { return dialog_; }
    std::string text(int id) const;
    void setText(int id, const std::string& text);

    // Called with the event of every WM_SOCKET_NOTIFY, after it has been recorded in events.
    std::function<void(WORD event)> onSocketNotify;
    std::vector<WORD> events;
    // The lParam of every WM_CLOCK_NOTIFY (the time service's answer), in order; each is also
    // handed to ReadClockAnswer, as the main dialog does.
    std::vector<int> clockAnswers;

    // Runs the event loop until the event has come, or the time is up.
    bool waitForEvent(WORD event, int maxMilliseconds = 5000);
    // Runs the event loop until the time service's answer has come, or the time is up.
    bool waitForClockAnswer(int maxMilliseconds = 5000);
    // The colour the result line was last drawn in, once it has drawn in the wanted one, or
    // when the time is up.
    COLORREF resultColour(COLORREF wanted, int maxMilliseconds = 2000);

   private:
    static BOOL Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    static ProbeDialog* current_;
    HWND dialog_ = 0;
};

}  // namespace testsupport
