// Opening the dialog in a running process, until it is painted, against opening the native
// twin. Each side opens, paints and closes its dialog again and again in a process of its own,
// so that neither inherits the other's heap and caches; the two processes take turns, a round
// each. The close is not timed.
//   open_bench [--opens 100] [--rounds 3]
//   open_bench --only program|twin --opens N   one side (for a profiler); prints its medians
#include <QApplication>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "event_pump.h"
#include "measure.h"
#include "program_dialog.h"
#include "server_process.h"
#include "twin_dialog.h"

namespace {

constexpr int WARM_UP = 5;

// Opens one side's dialog again and again; prints the medians of wall and processor time, the
// latter of the whole process, so that work handed to Qt's helper threads counts too.
int OpenAlone(int argc, char* argv[], bool program, int opens) {
    QApplication application(argc, argv);
    bench::UseProgram();
    bench::StartProgramSockets();
    std::unique_ptr<bench::TwinDialog> twin;
    bench::Samples wall, cpu;
    for (int turn = 0; turn < WARM_UP + opens; ++turn) {
        const double startCpu = bench::ProcessorMicroseconds();
        const double start = bench::NowMicroseconds();
        if (program) {
            bench::OpenProgramWindow();
        } else {
            twin = std::make_unique<bench::TwinDialog>();
        }
        bench::FlushEvents();
        const double took = bench::NowMicroseconds() - start;
        const double used = bench::ProcessorMicroseconds() - startCpu;
        if (program) {
            bench::CloseProgramWindow();
        } else {
            twin.reset();
        }
        bench::FlushEvents();
        if (turn < WARM_UP) continue;
        wall.add(took);
        cpu.add(used);
    }
    bench::StopProgramSockets();
    std::printf("wall_us=%.1f cpu_us=%.1f wall99_us=%.1f\n", wall.quantile(0.5), cpu.quantile(0.5),
                wall.quantile(0.99));
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    bench::PrepareEnvironment();
    const int opens = bench::IntArgument(argc, argv, "--opens", 100);
    const std::string only = bench::TextArgument(argc, argv, "--only", "");
    if (!only.empty()) return OpenAlone(argc, argv, only == "program", opens);

    const int rounds = bench::IntArgument(argc, argv, "--rounds", 3);
    const char* sides[2] = {"program", "twin"};
    bench::Rounds wall[2], cpu[2], wall99[2];
    for (int round = 0; round < rounds; ++round) {
        for (int side = 0; side < 2; ++side) {
            const std::string output = bench::RunSibling(
                "open_bench", {"--only", sides[side], "--opens", std::to_string(opens)});
            const double took = bench::Reported(output, "wall_us");
            const double used = bench::Reported(output, "cpu_us");
            if (took < 0 || used < 0) {
                std::fprintf(stderr, "open_bench: the %s reported nothing: %s\n", sides[side],
                             output.c_str());
                return 1;
            }
            wall[side].push_back(took);
            cpu[side].push_back(used);
            wall99[side].push_back(bench::Reported(output, "wall99_us"));
        }
    }
    std::printf("Opening the dialog until painted, %d rounds of %d opens of each (medians):\n",
                rounds, opens);
    std::printf("  program      %7.1f us  processor %7.1f us  p99 %7.1f us\n",
                bench::Median(wall[0]), bench::Median(cpu[0]), bench::Median(wall99[0]));
    std::printf("  native twin  %7.1f us  processor %7.1f us  p99 %7.1f us\n",
                bench::Median(wall[1]), bench::Median(cpu[1]), bench::Median(wall99[1]));
    bench::ReportRow("Opening the dialog in a running process, program / native twin", "us",
                     wall[0], wall[1], 1.1);
    bench::ReportRow("Opening the dialog, processor, program / native twin", "us", cpu[0], cpu[1],
                     1.1);
    return 0;
}
