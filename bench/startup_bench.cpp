// Start-up to the first frame and peak memory of the program against a bare Qt dialog built
// with the same flags, each started afresh, in turn:
//   startup_bench [--runs 20]
#include <cstdio>
#include <string>

#include "measure.h"
#include "server_process.h"

int main(int argc, char* argv[]) {
    bench::PrepareEnvironment();
    const int runs = bench::IntArgument(argc, argv, "--runs", 20);
    bench::Samples frame[2];
    bench::Samples memory[2];
    const char* programs[2] = {"wendle_run", "bare_dialog"};
    for (int run = 0; run < runs; ++run) {
        for (int i = 0; i < 2; ++i) {
            const std::string output = bench::RunSibling(programs[i], {"--first-frame"});
            const double us = bench::Reported(output, "frame_us");
            const double kb = bench::Reported(output, "rss_kb");
            if (us < 0 || kb < 0) {
                std::fprintf(stderr, "startup_bench: %s reported nothing: %s\n", programs[i],
                             output.c_str());
                return 1;
            }
            frame[i].add(us);
            memory[i].add(kb);
        }
    }
    std::printf("Start-up to the first frame, %d runs of each (medians):\n", runs);
    std::printf("  program     %7.1f ms  peak %6.0f kB\n", frame[0].quantile(0.5) / 1000,
                memory[0].quantile(0.5));
    std::printf("  bare dialog %7.1f ms  peak %6.0f kB\n", frame[1].quantile(0.5) / 1000,
                memory[1].quantile(0.5));
    bench::ReportRow("Start-up to first frame, program / bare Qt dialog", "ms",
                     frame[0].quantile(0.5) / 1000, frame[1].quantile(0.5) / 1000, 1.2);
    bench::ReportRow("Peak RSS, program / bare Qt dialog", "kB", memory[0].quantile(0.5),
                     memory[1].quantile(0.5), 1.1);
    return 0;
}
