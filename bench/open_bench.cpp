// Opening the dialog in a running process, until it is painted, against opening the native
// twin: each opened, painted and closed in turn, in several rounds. The close is not timed.
//   open_bench [--opens 100] [--rounds 3]
#include <QApplication>
#include <cstdio>
#include <memory>

#include "event_pump.h"
#include "measure.h"
#include "platform/dialogs/dialog_template.h"
#include "program_dialog.h"
#include "resources/resources.h"
#include "server_process.h"
#include "twin_dialog.h"

namespace {

constexpr int WARM_UP = 5;

}  // namespace

int main(int argc, char* argv[]) {
    bench::PrepareEnvironment();
    QApplication application(argc, argv);
    UseProgramResources(wendleResources);
    const int opens = bench::IntArgument(argc, argv, "--opens", 100);
    const int rounds = bench::IntArgument(argc, argv, "--rounds", 3);
    bench::StartProgramSockets();
    bench::Rounds program, twin;
    bench::Samples all[2];
    for (int round = 0; round < rounds; ++round) {
        bench::Samples samples[2];
        for (int turn = 0; turn < WARM_UP + opens; ++turn) {
            double start = bench::NowMicroseconds();
            bench::OpenProgramWindow();
            bench::FlushEvents();
            const double programTook = bench::NowMicroseconds() - start;
            bench::CloseProgramWindow();
            bench::FlushEvents();

            start = bench::NowMicroseconds();
            auto opened = std::make_unique<bench::TwinDialog>();
            bench::FlushEvents();
            const double twinTook = bench::NowMicroseconds() - start;
            opened.reset();
            bench::FlushEvents();
            if (turn < WARM_UP) continue;
            samples[0].add(programTook);
            samples[1].add(twinTook);
            all[0].add(programTook);
            all[1].add(twinTook);
        }
        program.push_back(samples[0].quantile(0.5));
        twin.push_back(samples[1].quantile(0.5));
    }
    bench::StopProgramSockets();
    std::printf("Opening the dialog until painted, %d rounds of %d opens of each:\n", rounds,
                opens);
    std::printf("  program      p50 %7.1f us  p99 %7.1f us\n", all[0].quantile(0.5),
                all[0].quantile(0.99));
    std::printf("  native twin  p50 %7.1f us  p99 %7.1f us\n", all[1].quantile(0.5),
                all[1].quantile(0.99));
    bench::ReportRow("Opening the dialog in a running process, program / native twin", "us",
                     program, twin, 1.1);
    return 0;
}
