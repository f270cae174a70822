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
namespace {

// Start-up work still running after the first frame falls in this wait, outside the measured span.
constexpr int SETTLING_MS = 2000;

}  // namespace

// Reports one line and ends the process: at the first frame if the idle time is 0 or less,
// otherwise after settling and idling.
void ArrangeChildReport(int argc, char** argv, std::function<void()> started,
                        std::function<long()> done) {
    const int idleSeconds = IntArgument(argc, argv, "--idle", 0);
    OnFirstFrame([idleSeconds, started, done] {
        if (idleSeconds <= 0) {
            const char* start = std::getenv("WENDLE_BENCH_START");
            // Without a start time in the environment, -1 is printed instead of a duration.
            const double since = start != nullptr ? NowMicroseconds() - std::atof(start) : -1;
            std::printf("frame_us=%.0f rss_kb=%ld\n", since, PeakResidentKilobytes());
            // _exit does not flush stdio buffers, so the line could be lost without this.
            std::fflush(stdout);
            ::_exit(0);
        }
        if (started) started();
        After(SETTLING_MS, [idleSeconds, done] {
            const double before = ProcessorMicroseconds();
            // With --idle 10 the difference covers only the 10 seconds after settling.
            After(idleSeconds * 1000, [before, done] {
                std::printf("cpu_us=%.0f rss_kb=%ld work=%ld\n", ProcessorMicroseconds() - before,
                            PeakResidentKilobytes(), done ? done() : 0L);
                std::fflush(stdout);
                ::_exit(0);
            });
        });
    });
}

}  // namespace bench
