// Processor time of probing every second (Time probes of a loopback server, Go clicked) by the
// program against the native twin doing the same, with the bare Qt dialog as the floor; all
// three run side by side for the same stretch, in several rounds:
//   idle_bench [--seconds 20] [--rounds 3]
#include <cstdio>
#include <string>

#include "measure.h"
#include "server_process.h"

namespace {

constexpr std::uint16_t TIME_PORT = 37;

}  // namespace

int main(int argc, char* argv[]) {
    if (!bench::PrepareInNamespace("idle_bench")) return 2;
    bench::ReplyServerProcess server(TIME_PORT, bench::Reply::Time());
    if (!server.ready()) return 2;
    const int seconds = bench::IntArgument(argc, argv, "--seconds", 20);
    const int rounds = bench::IntArgument(argc, argv, "--rounds", 3);
    const std::vector<std::string> arguments{"--idle", std::to_string(seconds)};
    const char* programs[] = {"wendle_run", "twin_run", "bare_dialog"};
    // Processor seconds an hour, from each stretch measured.
    const double perHour = 3600.0 / seconds / 1e6;
    bench::Rounds cpu[3];
    for (int round = 0; round < rounds; ++round) {
        int output[3];
        int pid[3];
        for (int i = 0; i < 3; ++i)
            pid[i] = bench::StartSibling(programs[i], arguments, &output[i]);
        for (int i = 0; i < 3; ++i) {
            const std::string report = bench::Collect(pid[i], output[i]);
            const double used = bench::Reported(report, "cpu_us");
            const double replies = bench::Reported(report, "work");
            if (used < 0 || (i < 2 && replies < seconds)) {
                std::fprintf(stderr,
                             "idle_bench: %s reported nothing, or its probes went "
                             "unanswered: %s\n",
                             programs[i], report.c_str());
                return 1;
            }
            cpu[i].push_back(used * perHour);
        }
        std::printf(
            "Processor time over %d s, round %d: the program %.3f %% of a core, the twin "
            "%.3f %%, the bare dialog %.3f %%\n",
            seconds, round + 1, cpu[0].back() / 36, cpu[1].back() / 36, cpu[2].back() / 36);
    }
    bench::ReportRow("CPU per hour probing every second, program / native twin", "s", cpu[0],
                     cpu[1], 1.0);
    bench::ReportRow("CPU per hour probing every second, program / bare dialog (floor)", "s",
                     cpu[0], cpu[2], 0);
    return 0;
}
