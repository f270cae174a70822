// What the start-up and idle benchmarks' child programs share: each opens its window, and
// reports either when its first frame was painted or the processor time of an idle stretch.
//   CHILD --first-frame      prints frame_us= (since WENDLE_BENCH_START) and rss_kb=
//   CHILD --idle SECONDS     prints cpu_us= for that long, after two seconds of settling
#pragma once

#include <functional>

namespace bench {

// Arranges the report the command line asks for; `started` runs at the first frame (the idle
// run starts its work there). Then the child's own event loop runs until the report ends it.
// `done` answers how much work the idle run did (its replies), reported as work=.
void ArrangeChildReport(int argc, char** argv, std::function<void()> started,
                        std::function<long()> done = {});

}  // namespace bench
