// The program itself, entered as its own process entry enters it, for the start-up and idle
// benchmarks: the idle run clicks Go for Time probes of 127.0.0.1 at the interval asked for
// (or Go and Stop). Its replies make the program's own clock call, which the private
// namespace refuses.
#include <QApplication>

#include "app/version.h"
#include "child_run.h"
#include "platform/dialogs/dialog_template.h"
#include "platform/system/entry.h"
#include "platform/windows/application.h"
#include "program_dialog.h"
#include "server_process.h"

int main(int argc, char* argv[]) {
    bench::PrepareEnvironment();
    platform::PrepareWindowSystem();
    QApplication application(argc, argv);
    QApplication::setApplicationName(WENDLE_NAME);
    // WinMain registers the pack itself, as the program's own start does.
    UseProgramResources(programResources);
    bench::ArrangeChildReport(
        argc, argv,
        [](int interval) {
            bench::StartProgramCycle(bench::TimeServiceButton(), bench::Cycle::Timer,
                                     interval > 0 ? interval : 1);
            if (interval <= 0) bench::StopProgramCycle();
        },
        [] { return static_cast<long>(bench::ProgramReceivedCount()); });
    char commandLine[] = "";
    constexpr HINSTANCE programInstance = 1;
    return WinMain(programInstance, 0, commandLine, SW_SHOWNORMAL);
}
