// Opening the dialog in a running process, until it is painted, against opening the native
// twin. Each side opens, paints and closes its dialog again and again in a process of its own,
// so that neither inherits the other's heap and caches; the two processes take turns, a round
// each. The close is not timed. Each turn makes a cold open, with the pixmap cache emptied
// before it (so that the program's fitted faces, the twin's faces and the style's pixmaps are
// all made again, as in the first open of a process), and then a warm one, which finds them.
//   open_bench [--opens 100] [--rounds 3]
//   open_bench --only program|twin --opens N   one side (for a profiler); prints its medians
#include <QApplication>
#include <QPixmapCache>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "event_pump.h"
#include "measure.h"
#include "platform/windows/application.h"
#include "program_dialog.h"
#include "server_process.h"
#include "twin_dialog.h"

namespace {

constexpr int WARM_UP = 5;

// One side's opens, cold or warm.
struct Opens {
    bench::Samples wall, cpu;
};

// Opens one side's dialog again and again; prints the medians of wall and processor time, the
// latter of the whole process, so that work handed to Qt's helper threads counts too.
int OpenAlone(int argc, char* argv[], bool program, int opens) {
    platform::PrepareWindowSystem();
    QApplication application(argc, argv);
    bench::UseProgram();
    bench::StartProgramSockets();
    std::unique_ptr<bench::TwinDialog> twin;
    Opens measured[2];  // cold, warm
    for (int turn = 0; turn < WARM_UP + opens; ++turn) {
        for (int warm = 0; warm < 2; ++warm) {
            if (warm == 0) QPixmapCache::clear();
            const double startCpu = bench::ProcessMicroseconds();
            const double start = bench::NowMicroseconds();
            if (program) {
                bench::OpenProgramWindow();
            } else {
                twin = std::make_unique<bench::TwinDialog>();
            }
            bench::FlushEvents();
            const double took = bench::NowMicroseconds() - start;
            const double used = bench::ProcessMicroseconds() - startCpu;
            if (program) {
                bench::CloseProgramWindow();
            } else {
                twin.reset();
            }
            bench::FlushEvents();
            if (turn < WARM_UP) continue;
            measured[warm].wall.add(took);
            measured[warm].cpu.add(used);
        }
    }
    bench::StopProgramSockets();
    std::printf("cold_wall_us=%.1f cold_cpu_us=%.1f wall_us=%.1f cpu_us=%.1f wall99_us=%.1f\n",
                measured[0].wall.quantile(0.5), measured[0].cpu.quantile(0.5),
                measured[1].wall.quantile(0.5), measured[1].cpu.quantile(0.5),
                measured[1].wall.quantile(0.99));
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
    // Each side's rounds of warm and cold opens, wall and processor time.
    const char* measures[4] = {"wall_us", "cpu_us", "cold_wall_us", "cold_cpu_us"};
    bench::Rounds values[2][4];
    for (int round = 0; round < rounds; ++round) {
        for (int side = 0; side < 2; ++side) {
            const std::string output = bench::RunSibling(
                "open_bench", {"--only", sides[side], "--opens", std::to_string(opens)});
            for (int measure = 0; measure < 4; ++measure) {
                const double value = bench::Reported(output, measures[measure]);
                if (value < 0) {
                    std::fprintf(stderr, "open_bench: the %s reported nothing: %s\n", sides[side],
                                 output.c_str());
                    return 1;
                }
                values[side][measure].push_back(value);
            }
        }
    }
    std::printf("Opening the dialog until painted, %d rounds of %d opens of each (medians):\n",
                rounds, opens);
    for (int side = 0; side < 2; ++side)
        std::printf(
            "  %-12s warm %7.1f us  processor %7.1f us   cold %7.1f us  processor %7.1f us\n",
            side == 0 ? "program" : "native twin", bench::Median(values[side][0]),
            bench::Median(values[side][1]), bench::Median(values[side][2]),
            bench::Median(values[side][3]));
    const char* rows[4] = {"Opening the dialog in a running process, warm, program / native twin",
                           "Opening the dialog, warm, processor, program / native twin",
                           "Opening the dialog in a running process, cold, program / native twin",
                           "Opening the dialog, cold, processor, program / native twin"};
    for (int measure = 0; measure < 4; ++measure)
        bench::ReportRow(rows[measure], "us", values[0][measure], values[1][measure], 1.1);
    return 0;
}
