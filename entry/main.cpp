// The process entry: brings up the window system and hands over to the program's entry.
#include <QApplication>

#include "app/version.h"
#include "entry/command_line.h"
#include "entry/ending_requests.h"
#include "platform/dialogs/dialog_template.h"
#include "platform/system/entry.h"
#include "platform/windows/application.h"

// Checks the command line twice before the display is needed and once after, ending early with the
// status of whichever check returns one; otherwise WinMain's result is the exit status.
int main(int argc, char* argv[]) {
    if (const auto answered = AnswerInformationOptions(argc, argv)) return *answered;
    if (const auto refused = RefuseUnknownArguments(argc, argv)) return *refused;
    platform::PrepareWindowSystem();
    QApplication application(argc, argv);
    // QApplication has by now removed the options it recognises from argc and argv.
    if (const auto refused = RefuseLeftoverArguments(argc, argv)) return *refused;
    QApplication::setApplicationName(WENDLE_NAME);
    QApplication::setDesktopFileName("io.github.wendle16.Wendle16");
    UseProgramResources(programResources);
    // Declared after the application it needs, so it is destroyed first and the application's
    // teardown runs with the ending signals ignored.
    const platform::EndingRequests endingRequests;
    char commandLine[] = "";
    constexpr HINSTANCE programInstance = 1;
    return WinMain(programInstance, 0, commandLine, SW_SHOWNORMAL);
}
