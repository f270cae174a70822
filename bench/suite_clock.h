// The benchmarks' clock calls go through the program's clock seam. In the suite they go to its
// recorder, as every test's do, answering what a private namespace answers; under
// scripts/bench.sh they reach the real seam, which the namespace refuses.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "platform/system/seams.h"

namespace bench {

inline void RecordClockInTheSuite() {
    if (std::getenv("WENDLE_BENCH_SMOKE") != nullptr)
        platform::testing::SetClockRecorder([](std::int64_t) { return EPERM; });
}

}  // namespace bench
