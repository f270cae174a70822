// The process's command line. The program itself reads none: the process entry answers --help
// and --version, leaves the window system's own options to it, and refuses anything else.
#pragma once

#include <optional>

#include "app/version.h"

// The text --version prints.
inline constexpr const char* versionText = WENDLE_NAME " " WENDLE_VERSION;

// Answers --help or --version, wherever it stands before a "--", on standard output: the exit
// status to end with, or nothing when neither was asked for. Runs before the window system
// starts, so both answer without a display.
std::optional<int> AnswerInformationOptions(int argc, char* const argv[]);

// Refuses, before the window system starts, an argument that is none of its options (or one of
// them without its value): a one-line message on standard error and the exit status 2, or
// nothing when every argument is the window system's. So a mistyped option is told as such even
// where no display can be opened.
std::optional<int> RefuseUnknownArguments(int argc, char* const argv[]);

// Refuses what the window system left of the command line once it took its own options (one
// that another platform would take, such as -display offscreen): the same message and status.
std::optional<int> RefuseLeftoverArguments(int argc, char* const argv[]);
