// The native twin in a process of its own, for the start-up and idle benchmarks: the idle run
// clicks Go for Time probes of 127.0.0.1 at the interval asked for (or Go and Stop).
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
        argc, argv,
        [&](int interval) {
            twin.start(bench::TwinDialog::Service::Time, false, interval > 0 ? interval : 1);
            if (interval <= 0) twin.stop();
        },
        [&] { return static_cast<long>(twin.received()); });
    return application.exec();
}
