// A Time probe through the program's real path against the same probe done by a plain Qt
// Widgets client and by a bare blocking POSIX client, interleaved, on loopback:
//   probe_bench [--probes 1000]            the comparison table
//   probe_bench --client dialog|hidden|qt|bare --probes N
//                                          one contender alone (for counting its calls)
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "bare_client.h"
#include "event_pump.h"
#include "measure.h"
#include "platform/dialogs/dialog_template.h"
#include "program_dialog.h"
#include "qt_client.h"
#include "server_process.h"

namespace {

constexpr std::uint16_t TIME_PORT = 37;
constexpr std::uint32_t TIME_VALUE = 3047025600u;  // 1996-07-22 12:00:00 UTC
constexpr int WARM_UP = 50;

bool DialogProbe() {
    const int before = bench::ProgramReceivedCount();
    bench::ProgramTick();
    const bool replied = bench::PumpUntil([&] { return bench::ProgramReceivedCount() != before; });
    bench::FlushEvents();
    return replied;
}

bool QtProbe(bench::QtTimeClient& client) {
    const int before = client.received();
    client.probe();
    const bool replied = bench::PumpUntil([&] { return client.received() != before; });
    bench::FlushEvents();
    return replied;
}

bool BareProbe() {
    return !bench::BareTimeProbe(TIME_PORT).empty();
}

// Times one run of each contender per round, in turn, so that whatever the machine does
// meanwhile falls on all of them alike.
bool Interleave(int rounds, const std::vector<std::function<bool()>>& contenders,
                std::vector<bench::Samples>* samples) {
    for (int round = 0; round < WARM_UP + rounds; ++round) {
        for (std::size_t i = 0; i < contenders.size(); ++i) {
            const double start = bench::NowMicroseconds();
            if (!contenders[i]()) {
                std::fprintf(stderr, "probe_bench: a probe got no reply\n");
                return false;
            }
            if (round >= WARM_UP) (*samples)[i].add(bench::NowMicroseconds() - start);
        }
    }
    return true;
}

void Detail(const char* name, const bench::Samples& samples) {
    std::printf("  %-22s mean %7.1f us  p50 %7.1f us  p99 %7.1f us  (%zu probes)\n", name,
                samples.mean(), samples.quantile(0.5), samples.quantile(0.99), samples.count());
}

}  // namespace

int main(int argc, char* argv[]) {
    if (!bench::PrepareInNamespace("probe_bench")) return 2;
    bench::TimeServerProcess server(TIME_PORT, TIME_VALUE);
    if (!server.ready()) {
        std::fprintf(stderr, "probe_bench: no Time server on port %d\n", TIME_PORT);
        return 2;
    }
    QApplication application(argc, argv);
    UseProgramResources(programResources);
    const int probes = bench::IntArgument(argc, argv, "--probes", 1000);
    const std::string only = bench::TextArgument(argc, argv, "--client", "");

    bench::OpenProgramDialog(bench::TimeServiceButton(), bench::Cycle::Driven);
    // The first tick, which Go posts, is answered before any probe is timed.
    if (!bench::PumpUntil([] { return bench::ProgramReceivedCount() == 1; })) return 1;
    bench::QtTimeClient qtClient(TIME_PORT);
    qtClient.show();
    bench::FlushEvents();

    if (!only.empty()) {
        if (only == "hidden") bench::ShowProgramDialog(false);
        std::function<bool()> run = only == "qt"
                                        ? std::function<bool()>([&] { return QtProbe(qtClient); })
                                    : only == "bare" ? std::function<bool()>(BareProbe)
                                                     : std::function<bool()>(DialogProbe);
        for (int i = 0; i < probes; ++i)
            if (!run()) return 1;
        bench::CloseProgramDialog();
        return 0;
    }

    std::vector<bench::Samples> shown(3);
    if (!Interleave(probes, {DialogProbe, [&] { return QtProbe(qtClient); }, BareProbe}, &shown))
        return 1;
    const std::string dialogText = bench::ProgramResultText();
    bench::ShowProgramDialog(false);
    bench::FlushEvents();
    std::vector<bench::Samples> hidden(2);
    if (!Interleave(probes, {DialogProbe, BareProbe}, &hidden)) return 1;
    bench::CloseProgramDialog();

    std::printf("Time probes on loopback, %d of each, interleaved (p50 compared):\n", probes);
    Detail("dialog shown", shown[0]);
    Detail("plain Qt client", shown[1]);
    Detail("bare POSIX client", shown[2]);
    Detail("dialog hidden", hidden[0]);
    Detail("bare POSIX client", hidden[1]);
    std::printf("  the dialog showed: %s\n", dialogText.c_str());
    bench::ReportRow("Time probe, dialog shown / plain Qt client", "us", shown[0].quantile(0.5),
                     shown[1].quantile(0.5), 1.25);
    bench::ReportRow("Time probe, dialog shown / bare POSIX client", "us", shown[0].quantile(0.5),
                     shown[2].quantile(0.5), 0);
    bench::ReportRow("Time probe, dialog hidden / bare POSIX client", "us", hidden[0].quantile(0.5),
                     hidden[1].quantile(0.5), 1.25);
    return 0;
}
