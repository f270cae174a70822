// The floor under the benchmarks: a bare Qt dialog of the same size with one label, which the
// idle run updates from a one-second timer (none when it runs stopped). It does far less than the
// program (no controls, no probes), so it tells what any Qt window costs, not what the program
// should.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTimer>

#include "child_run.h"
#include "server_process.h"

int main(int argc, char* argv[]) {
    bench::PrepareEnvironment();
    QApplication application(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Bare dialog"));
    dialog.resize(485, 252);
    QLabel label(QStringLiteral("00:00:00"), &dialog);
    label.setGeometry(10, 10, 100, 16);
    QTimer tick;
    int seconds = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        ++seconds;
        label.setText(QStringLiteral("%1:%2:%3")
                          .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                          .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                          .arg(seconds % 60, 2, 10, QLatin1Char('0')));
    });
    bench::ArrangeChildReport(argc, argv, [&](int interval) {
        if (interval > 0) tick.start(1000);
    });
    dialog.show();
    return application.exec();
}
