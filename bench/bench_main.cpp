// Benchmarks of the work the program does on every tick and every reply. Run inside the
// private namespace: scripts/bench.sh.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>

#include "platform/control_pack/control_pack.h"
#include "platform/dialogs/dialog_template.h"
#include "platform/windows/application.h"
#include "suite_clock.h"

int main(int argc, char* argv[]) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    bench::RecordClockInTheSuite();
    platform::PrepareWindowSystem();
    QApplication application(argc, argv);
    UseProgramResources(programResources);
    PackRegister(0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
