// The native twin in a process of its own, for the start-up and idle benchmarks: the idle run
// clicks Go for Time probes of 127.0.0.1 every second.
#include <QApplication>

#include "child_run.h"
#include "server_process.h"
#include "twin_dialog.h"

int main(int argc, char* argv[]) {
    bench::PrepareEnvironment();
    QApplication application(argc, argv);
    QApplication::setApplicationName("Wendle16 twin");
    bench::TwinDialog twin;
    bench::ArrangeChildReport(
        argc, argv, [&] { twin.start(bench::TwinDialog::Service::Time, false); },
        [&] { return static_cast<long>(twin.received()); });
    return application.exec();
}
