// Processor time of probing every second (Time probes of a loopback server) against a bare Qt
// dialog with a one-second timer, both run side by side for the same stretch:
//   idle_bench [--seconds 60]
#include <cstdio>
#include <string>

#include "measure.h"
#include "server_process.h"

namespace {

constexpr std::uint16_t TIME_PORT = 37;
constexpr std::uint32_t TIME_VALUE = 3047025600u;

}  // namespace

int main(int argc, char* argv[]) {
    if (!bench::PrepareInNamespace("idle_bench")) return 2;
    bench::TimeServerProcess server(TIME_PORT, TIME_VALUE);
    if (!server.ready()) return 2;
    const int seconds = bench::IntArgument(argc, argv, "--seconds", 60);
    const std::vector<std::string> arguments{"--idle", std::to_string(seconds)};
    int programOutput = -1;
    int bareOutput = -1;
    const int program = bench::StartSibling("wendle_run", arguments, &programOutput);
    const int bare = bench::StartSibling("bare_dialog", arguments, &bareOutput);
    const std::string programReport = bench::Collect(program, programOutput);
    const double programCpu = bench::Reported(programReport, "cpu_us");
    const double replies = bench::Reported(programReport, "work");
    const double bareCpu = bench::Reported(bench::Collect(bare, bareOutput), "cpu_us");
    if (programCpu < 0 || bareCpu < 0 || replies < seconds) {
        std::fprintf(stderr,
                     "idle_bench: a child reported nothing, or the probes went unanswered\n");
        return 1;
    }
    // Processor seconds an hour, from the stretch measured.
    const double perHour = 3600.0 / seconds / 1e6;
    std::printf(
        "Processor time over %d s: the program %.3f %% of a core (%.0f replies), the "
        "bare dialog %.3f %%\n",
        seconds, programCpu / (seconds * 1e4), replies, bareCpu / (seconds * 1e4));
    bench::ReportRow("CPU per hour, probing every second / bare Qt dialog", "s",
                     programCpu * perHour, bareCpu * perHour, 1.2);
    return 0;
}
