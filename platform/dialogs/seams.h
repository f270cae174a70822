// Seams for tests: what a test puts in place of a person, and what it watches the dialog
// manager by. The dialog manager keeps nothing for a test itself.
#pragma once

#include <functional>
#include <string>

#include "platform/windows/win_types.h"

namespace platform::testing {

// Message boxes are answered by this handler instead of a person (text, caption) -> answer.
void SetMessageBoxHandler(std::function<int(const std::string&, const std::string&)> handler);

// Told of what the dialog manager draws and is asked to do, as it happens.
class DialogObserver {
   public:
    // A control is about to draw its text in this colour, as its dialog chose it.
    virtual void TextColourChosen(HWND control, COLORREF colour) = 0;
    // DrawIcon drew an icon at this place in the painted window's pixels.
    virtual void IconDrawn(int x, int y) = 0;
    // WinHelp was called with this command.
    virtual void HelpCalled(UINT command) = 0;

   protected:
    ~DialogObserver() = default;
};

// Installs the observer the dialog manager tells (null: none, as in the program).
void SetDialogObserver(DialogObserver* observer);

}  // namespace platform::testing
