// Opening the dialog in a running process, until it is painted, against opening the native
// twin: each opened, painted and closed in turn, in several rounds. The close is not timed.
//   open_bench [--opens 100] [--rounds 3] [--only program|twin]
#include <QApplication>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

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
    std::unique_ptr<bench::TwinDialog> twin;
    // One side alone, for a profiler: --only program|twin.
    const std::string only = bench::TextArgument(argc, argv, "--only", "");
    const int skipped = only == "program" ? 1 : only == "twin" ? 0 : -1;
    // Wall and processor time of each side: program, twin.
    bench::Rounds wall[2], cpu[2];
    bench::Samples all[2];
    const std::function<void()> open[2] = {bench::OpenProgramWindow,
                                           [&] { twin = std::make_unique<bench::TwinDialog>(); }};
    const std::function<void()> close[2] = {bench::CloseProgramWindow, [&] { twin.reset(); }};
    for (int round = 0; round < rounds; ++round) {
        bench::Samples walls[2], cpus[2];
        for (int turn = 0; turn < WARM_UP + opens; ++turn) {
            for (int side = 0; side < 2; ++side) {
                if (side == skipped) continue;
                const double startCpu = bench::ThreadMicroseconds();
                const double start = bench::NowMicroseconds();
                open[side]();
                bench::FlushEvents();
                const double took = bench::NowMicroseconds() - start;
                const double used = bench::ThreadMicroseconds() - startCpu;
                close[side]();
                bench::FlushEvents();
                if (turn < WARM_UP) continue;
                walls[side].add(took);
                cpus[side].add(used);
                all[side].add(took);
            }
        }
        for (int side = 0; side < 2; ++side) {
            wall[side].push_back(walls[side].quantile(0.5));
            cpu[side].push_back(cpus[side].quantile(0.5));
        }
    }
    bench::StopProgramSockets();
    std::printf("Opening the dialog until painted, %d rounds of %d opens of each:\n", rounds,
                opens);
    std::printf("  program      p50 %7.1f us  p99 %7.1f us\n", all[0].quantile(0.5),
                all[0].quantile(0.99));
    std::printf("  native twin  p50 %7.1f us  p99 %7.1f us\n", all[1].quantile(0.5),
                all[1].quantile(0.99));
    bench::ReportRow("Opening the dialog in a running process, program / native twin", "us",
                     wall[0], wall[1], 1.1);
    bench::ReportRow("Opening the dialog, processor, program / native twin", "us", cpu[0], cpu[1],
                     1.1);
    return 0;
}
