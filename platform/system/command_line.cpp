// The process's command line: --help and --version, and a refusal of anything the window
// system did not take as its own option (-platform, -style, -reverse, ...).
#include "platform/system/command_line.h"

#include <cstdio>
#include <string_view>

namespace {

// Checks the arguments in two separate passes, each giving an exit status when it has printed
// something and nullopt when it found nothing to say. The first looks through the arguments for a
// request for help or the version and passes over whatever it does not know; the second complains
// about the first argument still present, so Qt's own options must have been taken out before it
// runs.
constexpr int usageError = 2;

constexpr const char* helpText =
    "Usage: wendle16 [--help | --version] [QT-OPTION...]\n"
    "Probes one Internet host at a fixed interval with a classic TCP service (a bare\n"
    "connection, Daytime, Time, Quote, Finger or Users), meters the time on line and its\n"
    "charge, and sets the computer's clock from a Time server.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "Qt's own options work as in every Qt program, for example -platform offscreen,\n"
    "-style NAME or -reverse. Everything else is set in the window.\n"
    "\n"
    "Settings: WENDLE.INI in $XDG_CONFIG_HOME (else ~/.config), section [Default].\n"
    "Manual: man wendle16; the Help button opens the program's help page.\n";

constexpr std::string_view endOfOptions = "--";

}  // namespace

std::optional<int> AnswerInformationOptions(int argc, char* const argv[]) {
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument = argv[index];
        // What follows "--" is not an option, so a "--help" there is not answered.
        if (argument == endOfOptions) break;
        if (argument == "--help" || argument == "-h") {
            std::fputs(helpText, stdout);
            return 0;
        }
        if (argument == "--version") {
            std::printf("%s\n", versionText);
            return 0;
        }
    }
    return std::nullopt;
}

std::optional<int> RefuseLeftoverArguments(int argc, char* const argv[]) {
    int index = 1;
    const bool optionsEnded = index < argc && argv[index] == endOfOptions;
    if (optionsEnded) ++index;
    // A lone "--" leaves nothing to refuse.
    if (index >= argc) return std::nullopt;
    const std::string_view argument = argv[index];
    // "-x" is an unknown option, but a single "-", or "-x" after "--", is an unexpected argument.
    const bool isOption = !optionsEnded && argument.size() > 1 && argument.front() == '-';
    std::fprintf(stderr, "wendle16: %s '%s'; try 'wendle16 --help'\n",
                 isOption ? "unknown option" : "unexpected argument", argv[index]);
    return usageError;
}
