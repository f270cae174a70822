// The program's main dialog for a fuzz target, as the program opens it, with nothing of the
// machine's reached: settings in a folder of the target's own, removed at exit, and a clock
// that is never set.
#pragma once

#include <string>

#include "platform/windows/win_types.h"

namespace fuzzstub {

// Starts the application and the socket library and opens Torvin; aborts when it cannot.
// name goes into the settings folder's name.
HWND OpenProgramDialog(int* argc, char*** argv, const std::string& name);
// The text of the dialog's result line.
std::string ResultLine(HWND dialog);

}  // namespace fuzzstub
