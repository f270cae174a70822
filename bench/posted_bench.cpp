// How long a posted message waits before its window gets it, while the program's connect
// hangs in the blocking hook's nested loop, against the same with no connect: a message every
// 10 ms for 5 s each.
//   posted_bench [--seconds 5]
#include <QApplication>
#include <cstdio>

#include "event_pump.h"
#include "measure.h"
#include "platform/dialogs/dialog_template.h"
#include "platform/dialogs/testing.h"
#include "platform/windows/window_system.h"
#include "program_dialog.h"
#include "server_process.h"

namespace {

constexpr std::uint16_t TOVO_PORT = 23;
constexpr UINT POST_TIMER = 1;
constexpr UINT END_TIMER = 2;
constexpr UINT POST_EVERY_MS = 10;
constexpr UINT MARKER = WM_USER + 100;

bench::Samples* recording = nullptr;
double postedAt = 0;
bool hanging = false;

// A window of the benchmark's own: its timer posts a marker to itself, and the marker's
// arrival is timed; the end timer ends the connect that hangs.
BOOL Watcher(HWND window, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_TIMER && wParam == POST_TIMER) {
        postedAt = bench::NowMicroseconds();
        PostMessage(window, MARKER, 0, 0);
    } else if (message == MARKER && recording != nullptr) {
        recording->add(bench::NowMicroseconds() - postedAt);
    } else if (message == WM_TIMER && wParam == END_TIMER) {
        KillTimer(window, END_TIMER);
        bench::CancelProgramWait();
        hanging = false;
    }
    return FALSE;
}

constexpr DialogTemplate watcherTemplate{nullptr, "", "Arial",  8,       0, 0,
                                         20,      10, WS_POPUP, nullptr, 0};

}  // namespace

int main(int argc, char* argv[]) {
    if (!bench::PrepareInNamespace("posted_bench")) return 2;
    bench::HangingListener hangingPort(TOVO_PORT);
    if (!hangingPort.ready()) {
        std::fprintf(stderr, "posted_bench: could not make port %d hang\n", TOVO_PORT);
        return 2;
    }
    QApplication application(argc, argv);
    UseProgramResources(programResources);
    const int milliseconds = bench::IntArgument(argc, argv, "--seconds", 5) * 1000;

    // Not started: the benchmark's own tick is the first, and its open hangs.
    bench::OpenProgramDialog(bench::TovoServiceButton(), bench::Cycle::NotStarted);
    const HWND watcher = platform::testing::CreateDialogFromTemplate(watcherTemplate, Watcher);
    bench::FlushEvents();

    bench::Samples idle;
    recording = &idle;
    SetTimer(watcher, POST_TIMER, POST_EVERY_MS, nullptr);
    bench::RunFor(milliseconds);
    KillTimer(watcher, POST_TIMER);
    recording = nullptr;
    bench::FlushEvents();

    bench::Samples duringConnect;
    recording = &duringConnect;
    hanging = true;
    SetTimer(watcher, POST_TIMER, POST_EVERY_MS, nullptr);
    SetTimer(watcher, END_TIMER, static_cast<UINT>(milliseconds), nullptr);
    // The tick's open waits in its connect until the end timer cancels it.
    const double start = bench::NowMicroseconds();
    bench::ProgramTick();
    const double waited = bench::NowMicroseconds() - start;
    KillTimer(watcher, POST_TIMER);
    recording = nullptr;
    const bool hung = !hanging && waited >= milliseconds * 1000.0 * 0.9;
    platform::testing::DestroyDialog(watcher);
    bench::CloseProgramDialog();
    if (!hung) {
        std::fprintf(stderr, "posted_bench: the connect did not hang (%.0f us)\n", waited);
        return 1;
    }

    std::printf("A message posted every %u ms for %d ms (%zu idle, %zu during the connect):\n",
                POST_EVERY_MS, milliseconds, idle.count(), duringConnect.count());
    std::printf("  idle          p50 %6.1f us  p99 %6.1f us\n", idle.quantile(0.5),
                idle.quantile(0.99));
    std::printf("  connect hangs p50 %6.1f us  p99 %6.1f us\n", duringConnect.quantile(0.5),
                duringConnect.quantile(0.99));
    bench::ReportRow("Posted message p50, connect hangs / idle", "us", duringConnect.quantile(0.5),
                     idle.quantile(0.5), 0);
    bench::ReportRow("Posted message p99, connect hangs / idle", "us", duringConnect.quantile(0.99),
                     idle.quantile(0.99), 1.1);
    return 0;
}
