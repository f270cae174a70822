// What the start-up and idle benchmarks' child programs share: each opens its window, and
// reports either when its first frame was painted or that it has started an idle stretch.
//   CHILD --first-frame      prints frame_us= (since WENDLE_BENCH_START) and rss_kb=
//   CHILD --idle SECONDS [--interval N]
//                            at the first frame clicks Go for probes every N seconds (1 unless
//                            given; 0: Go and then Stop, so that it sits stopped), prints
//                            "ready", and ends two seconds of settling and the stretch later
//                            (and a second more), printing work= (its replies). The idle
//                            benchmark measures the stretch from outside, so that the measuring
//                            costs the child nothing.
#pragma once

#include <functional>

namespace bench {

// Arranges the report the command line asks for; `started` runs at the first frame with the
// interval asked for (the idle run starts its work there). Then the child's own event loop
// runs until the report ends it. `done` answers how much work the idle run did (its replies).
void ArrangeChildReport(int argc, char** argv, std::function<void(int interval)> started,
                        std::function<long()> done = {});

// How long the idle run settles after "ready" before its stretch starts, and how long it
// stays after the stretch.
inline constexpr int SETTLING_MS = 2000;
inline constexpr int LINGER_MS = 1000;

}  // namespace bench
