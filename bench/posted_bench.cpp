// How long a posted message waits before its window gets it, while the program's connect
// hangs in the blocking hook's nested loop, against the same with no connect: a message every
// 10 ms, in stretches of a second that alternate between the two, five of each a round.
//   posted_bench [--seconds 5] [--rounds 3] [--label TEXT]
// Each message is posted while the loop sleeps: a thread of the benchmark's signals an event
// descriptor every 10 ms, and the loop's own notifier on it, woken by that, posts the message
// to the window (the window system's queue is posted to from the thread that runs its loop,
// as the program's own sockets and timers post to it). The time counts from the signal, so
// that the loop's wake-up, the post and the delivery are all in it.
#include <sys/eventfd.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>

#include "event_pump.h"
#include "measure.h"
#include "platform/dialogs/dialog_template.h"
#include "platform/dialogs/testing/hooks.h"
#include "platform/windows/application.h"
#include "platform/windows/window_system.h"
#include "program_dialog.h"
#include "server_process.h"

namespace {

constexpr std::uint16_t TOVO_PORT = 23;
constexpr UINT END_TIMER = 2;
constexpr int POST_EVERY_MS = 10;
constexpr UINT MARKER = WM_USER + 100;

bench::Samples* recording = nullptr;
bool hanging = false;

// The poster thread's signal: when it was given (microseconds of the steady clock), and
// whether its message has yet to arrive; the thread gives no new one before.
std::atomic<double> signalledAt{0};
std::atomic<bool> outstanding{false};
std::atomic<bool> posting{false};

void Signal(int descriptor) {
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(POST_EVERY_MS));
        if (!posting || outstanding.exchange(true)) continue;
        signalledAt = bench::NowMicroseconds();
        const std::uint64_t one = 1;
        if (::write(descriptor, &one, sizeof one) != sizeof one) outstanding = false;
    }
}

// A window of the benchmark's own: the marker's arrival is timed; the end timer ends the
// connect that hangs.
BOOL Watcher(HWND window, UINT message, WPARAM wParam, LPARAM) {
    if (message == MARKER) {
        if (recording != nullptr) recording->add(bench::NowMicroseconds() - signalledAt);
        outstanding = false;
    } else if (message == WM_TIMER && wParam == END_TIMER) {
        KillTimer(window, END_TIMER);
        bench::CancelProgramWait();
        hanging = false;
    }
    return FALSE;
}

constexpr DialogTemplate watcherTemplate{nullptr, "", "Arial",  8,       0, 0,
                                         20,      10, WS_POPUP, nullptr, 0};

// One stretch of posting: idle, or while a tick's open waits in its connect until the end
// timer cancels it. Answers false when the connect did not hang for the stretch.
bool Stretch(HWND watcher, int milliseconds, bool whileHanging, bench::Samples* samples) {
    recording = samples;
    posting = true;
    bool hung = true;
    if (whileHanging) {
        hanging = true;
        SetTimer(watcher, END_TIMER, static_cast<UINT>(milliseconds), nullptr);
        bench::MakeProgramProbeDue();
        const double start = bench::NowMicroseconds();
        bench::ProgramTick();
        const double waited = bench::NowMicroseconds() - start;
        hung = !hanging && waited >= milliseconds * 1000.0 * 0.9;
        if (!hung)
            std::fprintf(stderr, "posted_bench: the connect did not hang (%.0f us)\n", waited);
    } else {
        bench::RunFor(milliseconds);
    }
    posting = false;
    recording = nullptr;
    // The Stop that the cancelled open posted, and whatever else is left.
    bench::FlushEvents();
    return hung;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (!bench::PrepareInNamespace("posted_bench")) return 2;
    bench::HangingListener hangingPort(TOVO_PORT);
    if (!hangingPort.ready()) {
        std::fprintf(stderr, "posted_bench: could not make port %d hang\n", TOVO_PORT);
        return 2;
    }
    platform::PrepareWindowSystem();
    QApplication application(argc, argv);
    bench::UseProgram();
    // Each round alternates an idle stretch and a hanging one of a second each, so that what
    // the machine does meanwhile falls on both conditions alike.
    const int pairs = bench::IntArgument(argc, argv, "--seconds", 5);
    const int rounds = bench::IntArgument(argc, argv, "--rounds", 3);
    const std::string label = bench::TextArgument(argc, argv, "--label", "Qt's own dispatcher");
    constexpr int STRETCH_MS = 1000;

    // Not started: the benchmark's own ticks are the only ones, and each one's open hangs.
    bench::OpenProgramDialog(bench::TovoServiceButton(), bench::Cycle::NotStarted);
    const HWND watcher = platform::testing::CreateDialogFromTemplate(watcherTemplate, Watcher);
    const int descriptor = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    QSocketNotifier signalled(descriptor, QSocketNotifier::Read);
    QObject::connect(&signalled, &QSocketNotifier::activated, [descriptor, watcher] {
        std::uint64_t count = 0;
        if (::read(descriptor, &count, sizeof count) == sizeof count)
            PostMessage(watcher, MARKER, 0, 0);
    });
    std::thread(Signal, descriptor).detach();
    bench::FlushEvents();

    bench::Rounds p50[2], p99[2];
    bench::Samples all[2];
    for (int round = 0; round < rounds; ++round) {
        bench::Samples samples[2];
        for (int pair = 0; pair < pairs; ++pair) {
            for (int condition = 0; condition < 2; ++condition) {
                bench::Samples stretch;
                if (!Stretch(watcher, STRETCH_MS, condition == 1, &stretch)) return 1;
                for (double value : stretch.values()) {
                    samples[condition].add(value);
                    all[condition].add(value);
                }
            }
        }
        for (int condition = 0; condition < 2; ++condition) {
            p50[condition].push_back(samples[condition].quantile(0.5));
            p99[condition].push_back(samples[condition].quantile(0.99));
        }
    }
    platform::testing::DestroyDialog(watcher);
    bench::CloseProgramDialog();

    std::printf(
        "%s: a message posted every %d ms while the loop sleeps, %d rounds of %d idle and %d "
        "hanging stretches of "
        "%d ms, alternating (%zu idle, %zu during the connect):\n",
        label.c_str(), POST_EVERY_MS, rounds, pairs, pairs, STRETCH_MS, all[0].count(),
        all[1].count());
    std::printf("  idle          p50 %6.1f us  p99 %6.1f us\n", all[0].quantile(0.5),
                all[0].quantile(0.99));
    std::printf("  connect hangs p50 %6.1f us  p99 %6.1f us\n", all[1].quantile(0.5),
                all[1].quantile(0.99));
    bench::ReportRow("Posted message p50, " + label + ", connect hangs / idle", "us", p50[1],
                     p50[0], 0);
    bench::ReportRow("Posted message p99, " + label + ", connect hangs / idle", "us", p99[1],
                     p99[0], bench::Target::RatioInEveryRound(1.1));
    return 0;
}
