// The reports of the child programs.
#include "child_run.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "event_pump.h"
#include "measure.h"
#include "server_process.h"

namespace bench {

void ArrangeChildReport(int argc, char** argv, std::function<void(int interval)> started,
                        std::function<long()> done) {
    const int idleSeconds = IntArgument(argc, argv, "--idle", 0);
    const int interval = IntArgument(argc, argv, "--interval", 1);
    // Captured by copy, since the callback runs from the event loop after this function has
    // returned.
    OnFirstFrame([idleSeconds, interval, started, done] {
        if (idleSeconds <= 0) {
            const char* start = std::getenv("WENDLE_BENCH_START");
            // WENDLE_BENCH_START must hold microseconds of the steady clock, as NowMicroseconds
            // gives them; without it the line says frame_us=-1.
            const double since = start != nullptr ? NowMicroseconds() - std::atof(start) : -1;
            std::printf("frame_us=%.0f rss_kb=%ld\n", since, PeakResidentKilobytes());
            // _exit does not flush stdio, so an unflushed report would be lost.
            std::fflush(stdout);
            ::_exit(0);
        }
        if (started) started(interval);
        std::printf("ready\n");
        // Stdout into a pipe is fully buffered, and idle_bench times its stretch from reading this
        // line.
        std::fflush(stdout);
        // One timer for the whole run, which fires only once the stretch is over.
        After(SETTLING_MS + idleSeconds * 1000 + LINGER_MS, [done] {
            // With --idle 20 this runs 2000 + 20000 + 1000 = 23000 ms after "ready".
            std::printf("work=%ld rss_kb=%ld\n", done ? done() : 0L, PeakResidentKilobytes());
            std::fflush(stdout);
            ::_exit(0);
        });
    });
}

}  // namespace bench
