// The process's command line: --help and --version, the window system's own options (-platform,
// -style, -reverse, ...), and a refusal of anything else, made before the window system starts.
#include "entry/command_line.h"

#include <array>
#include <cstdio>
#include <string_view>

namespace {

// Checks the arguments in three separate passes, each returning an exit status to end with or
// nothing to go on. The information pass looks only for its own options; the next reads each
// argument against a table of Qt's options, stepping over their values; the last works on the
// shorter list that remains once Qt has taken its own. All three treat "--" as the end of options,
// and the two refusing passes stop at the first bad argument and share one message format.
constexpr int usageError = 2;

constexpr const char* helpText =
    "Usage: wendle16 [--help | --version] [QT-OPTION...]\n"
    "Probes one Internet host at a fixed interval with a classic TCP service, chosen in the\n"
    "window: Tovo (a bare connection to port 23), DayTime or Time. It shows each reply, counts\n"
    "the probes sent and the replies received, shows the time on line, and sets the computer's\n"
    "clock from a Time server. Quote, Finger and Users are built in but hidden in this version.\n"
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

// An option that Qt takes from the command line, written with one dash or two. One with a
// value takes the next argument, or, where Qt allows it, the text after "=".
struct WindowSystemOption {
    // Written without dashes, because the reader strips one or two before comparing.
    std::string_view name;
    bool takesValue;
    // Whether "name=value" in a single argument is accepted, as in -style=fusion; without it,
    // -platform=offscreen is refused.
    bool joinsValue;
};

constexpr std::array windowSystemOptions{
    WindowSystemOption{"platform", true, false},
    WindowSystemOption{"platformpluginpath", true, false},
    WindowSystemOption{"platformtheme", true, false},
    WindowSystemOption{"plugin", true, false},
    WindowSystemOption{"qwindowgeometry", true, false},
    WindowSystemOption{"qwindowicon", true, false},
    WindowSystemOption{"qwindowtitle", true, false},
    WindowSystemOption{"session", true, false},
    WindowSystemOption{"style", true, true},
    WindowSystemOption{"stylesheet", true, true},
    WindowSystemOption{"qmljsdebugger", true, true},
    WindowSystemOption{"reverse", false, false},
    WindowSystemOption{"testability", false, false},
    WindowSystemOption{"widgetcount", false, false},
    // The X11 platform's own.
    WindowSystemOption{"display", true, false},
    WindowSystemOption{"geometry", true, false},
    WindowSystemOption{"icon", true, false},
    WindowSystemOption{"name", true, false},
    WindowSystemOption{"title", true, false},
    WindowSystemOption{"visual", true, false},
    WindowSystemOption{"nograb", false, false},
    WindowSystemOption{"dograb", false, false},
};

// What an argument is to the window system.
enum class Reading { notOurs, whole, needsNext };

// Tells whether an argument is one of Qt's options and whether its value is still to come. An
// empty argument or a lone "-" is not one.
Reading ReadWindowSystemOption(std::string_view argument) {
    if (argument.size() < 2 || argument.front() != '-') return Reading::notOurs;
    argument.remove_prefix(argument.starts_with("--") ? 2 : 1);
    for (const WindowSystemOption& option : windowSystemOptions) {
        if (argument == option.name) return option.takesValue ? Reading::needsNext : Reading::whole;
        // The "=" must follow the name directly: "stylesheet=a.qss" also starts with "style", but
        // the rest, "sheet=a.qss", does not begin with "=", so the search goes on to the
        // "stylesheet" entry.
        if (option.joinsValue && argument.starts_with(option.name) &&
            argument.substr(option.name.size()).starts_with('='))
            return Reading::whole;
    }
    return Reading::notOurs;
}

int RefuseArgument(const char* argument, bool optionsEnded) {
    const std::string_view text = argument;
    // After "--" even a text with a leading dash is a plain argument, and so is a lone "-"; this
    // changes only the wording of the message.
    const bool isOption = !optionsEnded && text.size() > 1 && text.front() == '-';
    std::fprintf(stderr, "wendle16: %s '%s'; try 'wendle16 --help'\n",
                 isOption ? "unknown option" : "unexpected argument", argument);
    return usageError;
}

int RefuseMissingValue(const char* option) {
    std::fprintf(stderr, "wendle16: option '%s' needs a value; try 'wendle16 --help'\n", option);
    return usageError;
}

}  // namespace

std::optional<int> AnswerInformationOptions(int argc, char* const argv[]) {
    // Starts after the program's name. The first match wins, so "--version --help" prints the
    // version alone.
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument = argv[index];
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

std::optional<int> RefuseUnknownArguments(int argc, char* const argv[]) {
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument = argv[index];
        if (argument == endOfOptions) {
            // The program takes no plain arguments, so whatever follows "--" is refused, while a
            // "--" at the very end is accepted.
            if (index + 1 < argc) return RefuseArgument(argv[index + 1], true);
            break;
        }
        switch (ReadWindowSystemOption(argument)) {
            case Reading::notOurs:
                return RefuseArgument(argv[index], false);
            case Reading::needsNext:
                if (index + 1 >= argc) return RefuseMissingValue(argv[index]);
                // The value is skipped unread, even if it begins with a dash: in "-title -x", "-x"
                // is the title.
                ++index;
                break;
            case Reading::whole:
                break;
        }
    }
    return std::nullopt;
}

// Expects argc and argv as Qt left them after removing its options, so anything still there beyond
// a leading "--" is refused.
std::optional<int> RefuseLeftoverArguments(int argc, char* const argv[]) {
    int index = 1;
    // Comparing with a string_view compares the characters, not the pointers.
    const bool optionsEnded = index < argc && argv[index] == endOfOptions;
    if (optionsEnded) ++index;
    if (index >= argc) return std::nullopt;
    return RefuseArgument(argv[index], optionsEnded);
}
