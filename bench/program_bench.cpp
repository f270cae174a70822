// The tick, the date of a Time reply, the error texts and the formatting they rest on.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "allocation_counter.h"
#include "app/main_dialog.h"
#include "app/probe_cycle.h"
#include "platform/dialogs/testing/hooks.h"
#include "platform/profile/seams.h"
#include "platform/windows/strings.h"
#include "platform/windows/window_system.h"
#include "probes/error_text.h"
#include "probes/zone.h"
#include "resources/control_ids.h"

namespace {

// Reports the allocations of one iteration next to the time.
class AllocationsPerIteration {
   public:
    // The count is read as the object is made and subtracted as it goes, so its place in a
    // function sets what is counted: set-up before it stays out, and so does work after its scope.
    explicit AllocationsPerIteration(benchmark::State& state)
        : state_(state), start_(AllocationCount()) {}
    ~AllocationsPerIteration() {
        // kAvgIterations divides the difference by the iterations run: 3000 allocations over 1000
        // iterations show as 3.
        state_.counters["allocs/iter"] = benchmark::Counter(
            static_cast<double>(AllocationCount() - start_), benchmark::Counter::kAvgIterations);
    }

   private:
    benchmark::State& state_;
    long start_;
};

void BM_TickWithoutProbe(benchmark::State& state) {
    const auto settings = std::filesystem::temp_directory_path() / "wendle-bench";
    std::filesystem::create_directories(settings);
    // Set before the dialog is created, because opening it loads the settings from this directory.
    platform::testing::SetProfileDirectory(settings.string());
    const HWND dialog = platform::testing::CreateDialogFromResource("Torvin", Torvin);
    probeInterval = 30000;
    ratePerSecond = 0.001f;
    secondsOnLine = 2;
    {
        // The inner block ends this object before DestroyDialog, so the allocations of the
        // teardown are not counted.
        AllocationsPerIteration allocations(state);
        for (auto _ : state) {
            ProbeTick();
            // Starts the count over at 29000, short of the interval of 30000 set above, however
            // many iterations the library runs. It goes back to 2 and not to 0, the value that
            // MakeProgramProbeDue uses to make a probe due.
            if (secondsOnLine >= 29000) secondsOnLine = 2;
        }
    }
    platform::testing::DestroyDialog(dialog);
}
BENCHMARK(BM_TickWithoutProbe);

void BM_DateOfTimeReply(benchmark::State& state) {
    // Parsed once, outside the loop: the cost of parsing belongs to BM_ParseZone.
    zoneSetting = ParseZone("PST8PDT");
    std::int32_t t = 836222400;
    char text[40];
    AllocationsPerIteration allocations(state);
    for (auto _ : state) {
        const LocalTime local = ToLocalTime(t);
        FormatDate(local, text, sizeof text);
        benchmark::DoNotOptimize(text);
        // An hour and seven seconds further each time, so that successive dates differ in more
        // than one field.
        t += 3607;
    }
}
BENCHMARK(BM_DateOfTimeReply);

void BM_ParseZone(benchmark::State& state) {
    AllocationsPerIteration allocations(state);
    for (auto _ : state) benchmark::DoNotOptimize(ParseZone("CET-1CEST"));
}
BENCHMARK(BM_ParseZone);

void BM_WinsockErrorText(benchmark::State& state) {
    short code = 10004;
    AllocationsPerIteration allocations(state);
    for (auto _ : state) {
        benchmark::DoNotOptimize(WinsockErrorText(code));
        // Runs through 10004 to 11004, 1001 codes, and starts again. The cast is needed because
        // code + 1 is an int.
        code = code == 11004 ? 10004 : static_cast<short>(code + 1);
    }
}
BENCHMARK(BM_WinsockErrorText);

void BM_wsprintfTimeOnLine(benchmark::State& state) {
    // Room for the longest text: the largest 32-bit count gives 596523:14:07, twelve characters
    // and the closing zero.
    char text[16];
    std::int32_t seconds = 0;
    AllocationsPerIteration allocations(state);
    for (auto _ : state) {
        wsprintf(text, "%1.2ld:%1.2ld:%1.2ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
        benchmark::DoNotOptimize(text);
        ++seconds;
    }
}
BENCHMARK(BM_wsprintfTimeOnLine);

}  // namespace
