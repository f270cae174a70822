// Start-up to the first frame and peak memory of the program against the native twin built
// with the same flags, with the bare Qt dialog as the floor; each started afresh, in turn, in
// several rounds:
//   startup_bench [--runs 10] [--rounds 3] [--platform offscreen] [--frame-target 1.0]
// The platform names the display the children run on (QT_QPA_PLATFORM and its server are set
// up by the caller); it labels the rows, whose first-frame target may differ by display.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "measure.h"
#include "server_process.h"

int main(int argc, char* argv[]) {
    bench::PrepareEnvironment();
    const int runs = bench::IntArgument(argc, argv, "--runs", 10);
    const int rounds = bench::IntArgument(argc, argv, "--rounds", 3);
    const std::string platform = bench::TextArgument(argc, argv, "--platform", "offscreen");
    const double frameTarget =
        std::atof(bench::TextArgument(argc, argv, "--frame-target", "1.0").c_str());
    const char* programs[3] = {"wendle_run", "twin_run", "bare_dialog"};
    bench::Rounds frame[3];
    bench::Rounds memory[3];
    for (int round = 0; round < rounds; ++round) {
        bench::Samples frames[3];
        bench::Samples peaks[3];
        for (int run = 0; run < runs; ++run) {
            for (int i = 0; i < 3; ++i) {
                const std::string output = bench::RunSibling(programs[i], {"--first-frame"});
                const double us = bench::Reported(output, "frame_us");
                const double kb = bench::Reported(output, "rss_kb");
                if (us < 0 || kb < 0) {
                    std::fprintf(stderr, "startup_bench: %s reported nothing: %s\n", programs[i],
                                 output.c_str());
                    return 1;
                }
                frames[i].add(us / 1000);
                peaks[i].add(kb);
            }
        }
        for (int i = 0; i < 3; ++i) {
            frame[i].push_back(frames[i].quantile(0.5));
            memory[i].push_back(peaks[i].quantile(0.5));
        }
    }
    std::printf("Start-up to the first frame, %s, %d rounds of %d runs of each (medians):\n",
                platform.c_str(), rounds, runs);
    const char* names[3] = {"program", "native twin", "bare dialog"};
    for (int i = 0; i < 3; ++i)
        std::printf("  %-12s %7.1f ms  peak %6.0f kB\n", names[i], bench::Median(frame[i]),
                    bench::Median(memory[i]));
    const std::string on = ", " + platform;
    bench::ReportRow("Start-up to first frame" + on + ", program / native twin", "ms", frame[0],
                     frame[1], frameTarget);
    bench::ReportRow("Peak RSS" + on + ", program / native twin", "kB", memory[0], memory[1], 1.0);
    bench::ReportRow("Start-up to first frame" + on + ", program / bare dialog (floor)", "ms",
                     frame[0], frame[2], 0);
    bench::ReportRow("Peak RSS" + on + ", program / bare dialog (floor)", "kB", memory[0],
                     memory[2], 0);
    return 0;
}
