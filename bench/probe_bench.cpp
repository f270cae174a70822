// Probes through the program's real path against the same probes done by the native twin, by
// a minimal Qt client and by a bare blocking POSIX client, interleaved, on loopback. Every Time
// reply is one second later than the one before, and every side makes its clock call.
//   probe_bench [--probes 1000] [--rounds 3] [--quote-bytes 65536]
//                                          the comparison table
//   probe_bench --client dialog|hidden|twin|qt|bare|quote|quote-qt --probes N
//                                          one contender alone (for counting its calls)
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>

#include "bare_client.h"
#include "event_pump.h"
#include "measure.h"
#include "program_dialog.h"
#include "qt_client.h"
#include "server_process.h"
#include "twin_dialog.h"

namespace {

constexpr std::uint16_t TIME_PORT = 37;
constexpr std::uint16_t QUOTE_PORT = 17;
constexpr int WARM_UP = 50;

// One probe of a contender that runs in the event loop: started, its reply waited for, and
// what it changed painted.
bool LoopProbe(const std::function<void()>& start, const std::function<int()>& received) {
    const int before = received();
    start();
    const bool replied = bench::PumpUntil([&] { return received() != before; });
    bench::FlushEvents();
    return replied;
}

bool DialogProbe() {
    return LoopProbe(bench::ProgramTick, bench::ProgramReceivedCount);
}

bool TwinProbe(bench::TwinDialog& twin) {
    return LoopProbe([&] { twin.tick(); }, [&] { return twin.received(); });
}

bool QtProbe(bench::QtClient& client) {
    return LoopProbe([&] { client.probe(); }, [&] { return client.received(); });
}

bool BareProbe() {
    return !bench::BareTimeProbe(TIME_PORT).empty();
}

using Contender = std::function<bool()>;

// What one section measures of each contender: the time a probe takes from its start to its
// reply painted, and the processor time it costs.
struct Measured {
    bench::Rounds wall, cpu;         // each round's median
    bench::Samples wallAll, cpuAll;  // every probe of every round
};

// Times one run of each contender per turn, in turn, so that whatever the machine does
// meanwhile falls on all of them alike.
bool Round(int probes, const std::vector<Contender>& contenders, std::vector<Measured>* measured) {
    std::vector<bench::Samples> wall(contenders.size()), cpu(contenders.size());
    for (int turn = 0; turn < WARM_UP + probes; ++turn) {
        for (std::size_t i = 0; i < contenders.size(); ++i) {
            const double startCpu = bench::ThreadMicroseconds();
            const double start = bench::NowMicroseconds();
            if (!contenders[i]()) {
                std::fprintf(stderr, "probe_bench: a probe got no reply\n");
                return false;
            }
            const double took = bench::NowMicroseconds() - start;
            const double used = bench::ThreadMicroseconds() - startCpu;
            if (turn < WARM_UP) continue;
            wall[i].add(took);
            cpu[i].add(used);
            (*measured)[i].wallAll.add(took);
            (*measured)[i].cpuAll.add(used);
        }
    }
    for (std::size_t i = 0; i < contenders.size(); ++i) {
        (*measured)[i].wall.push_back(wall[i].quantile(0.5));
        (*measured)[i].cpu.push_back(cpu[i].quantile(0.5));
    }
    return true;
}

void Detail(const char* name, const Measured& measured) {
    std::printf("  %-26s p50 %7.1f us  p99 %7.1f us  processor p50 %6.1f us  (%zu probes)\n", name,
                measured.wallAll.quantile(0.5), measured.wallAll.quantile(0.99),
                measured.cpuAll.quantile(0.5), measured.wallAll.count());
}

struct Section {
    const char* title;
    std::vector<const char*> names;
    std::vector<Contender> contenders;
    std::function<void()> before;  // sets the contenders up for this section
    std::vector<Measured> measured;
};

}  // namespace

int main(int argc, char* argv[]) {
    if (!bench::PrepareInNamespace("probe_bench")) return 2;
    const int quoteBytes = bench::IntArgument(argc, argv, "--quote-bytes", 64 * 1024);
    bench::ReplyServerProcess timeServer(TIME_PORT, bench::Reply::Time());
    bench::ReplyServerProcess quoteServer(
        QUOTE_PORT, bench::Reply::Quote(static_cast<std::size_t>(quoteBytes)));
    if (!timeServer.ready() || !quoteServer.ready()) {
        std::fprintf(stderr, "probe_bench: no servers on ports %d and %d\n", TIME_PORT, QUOTE_PORT);
        return 2;
    }
    QApplication application(argc, argv);
    bench::UseProgram();
    const int probes = bench::IntArgument(argc, argv, "--probes", 1000);
    const int rounds = bench::IntArgument(argc, argv, "--rounds", 3);
    const std::string only = bench::TextArgument(argc, argv, "--client", "");

    bench::OpenProgramDialog(bench::TimeServiceButton(), bench::Cycle::Driven);
    // The first tick, which Go posts, is answered before any probe is timed.
    if (!bench::PumpUntil([] { return bench::ProgramReceivedCount() == 1; })) return 1;
    bench::TwinDialog twin;
    twin.start(bench::TwinDialog::Service::Time, true);
    if (!bench::PumpUntil([&] { return twin.received() == 1; })) return 1;
    bench::QtClient qtClient(TIME_PORT, bench::QtClient::Service::Time);
    qtClient.show();
    bench::QtClient qtQuote(QUOTE_PORT, bench::QtClient::Service::Quote);
    bench::FlushEvents();

    const auto showShown = [&](bool programShown, bool twinShown) {
        bench::ShowProgramDialog(programShown);
        twin.show(twinShown);
        bench::FlushEvents();
    };
    const Contender dialog = DialogProbe;
    const Contender twinProbe = [&] { return TwinProbe(twin); };
    const Contender qt = [&] { return QtProbe(qtClient); };
    const Contender quoteQt = [&] { return QtProbe(qtQuote); };

    if (!only.empty()) {
        const std::map<std::string, Contender> alone{
            {"dialog", dialog},  {"hidden", dialog}, {"twin", twinProbe},  {"qt", qt},
            {"bare", BareProbe}, {"quote", dialog},  {"quote-qt", quoteQt}};
        if (alone.count(only) == 0) return 2;
        if (only == "hidden") bench::ShowProgramDialog(false);
        if (only == "quote") bench::SelectProgramService(bench::QuoteServiceButton());
        if (only == "quote-qt") qtQuote.show();
        for (int i = 0; i < probes; ++i)
            if (!alone.at(only)()) return 1;
        bench::CloseProgramDialog();
        return 0;
    }

    std::vector<Section> sections;
    sections.push_back({"Time probe, shown",
                        {"dialog shown", "native twin shown", "minimal Qt client"},
                        {dialog, twinProbe, qt},
                        [&] { showShown(true, true); },
                        {}});
    sections.push_back({"Time probe, dialog hidden",
                        {"dialog hidden", "bare POSIX client"},
                        {dialog, BareProbe},
                        [&] { showShown(false, false); },
                        {}});
    sections.push_back({"Quote probe",
                        {"dialog shown, Quote", "minimal Qt client, Quote"},
                        {dialog, quoteQt},
                        [&] {
                            showShown(true, false);
                            bench::SelectProgramService(bench::QuoteServiceButton());
                            qtQuote.show();
                            bench::FlushEvents();
                        },
                        {}});
    // The rounds of each section follow one another; its contenders are interleaved.
    for (Section& section : sections) {
        section.before();
        section.measured.resize(section.contenders.size());
        for (int round = 0; round < rounds; ++round)
            if (!Round(probes, section.contenders, &section.measured)) return 1;
        if (&section == &sections.front())
            std::printf("The dialog showed: %s\n", bench::ProgramResultText().c_str());
    }
    bench::CloseProgramDialog();

    std::printf(
        "Probes on loopback, %d rounds of %d of each, interleaved (round medians compared):\n",
        rounds, probes);
    for (const Section& section : sections) {
        std::printf(" %s:\n", section.title);
        for (std::size_t i = 0; i < section.measured.size(); ++i)
            Detail(section.names[i], section.measured[i]);
    }
    const auto& shown = sections[0].measured;
    const auto& hidden = sections[1].measured;
    const auto& quote = sections[2].measured;
    const std::string quoteName = "Quote of " + std::to_string(quoteBytes / 1024) + " KiB shown";
    bench::ReportRow("Time probe shown, program / native twin", "us", shown[0].wall, shown[1].wall,
                     1.0);
    bench::ReportRow("Time probe shown, processor, program / native twin", "us", shown[0].cpu,
                     shown[1].cpu, 1.0);
    bench::ReportRow("Time probe shown, program / minimal Qt client", "us", shown[0].wall,
                     shown[2].wall, 0);
    bench::ReportRow("Time probe shown, processor, program / minimal Qt client", "us", shown[0].cpu,
                     shown[2].cpu, 0);
    bench::ReportRow("Time probe hidden, program / bare POSIX client", "us", hidden[0].wall,
                     hidden[1].wall, 1.25);
    bench::ReportRow("Time probe hidden, processor, program / bare POSIX client", "us",
                     hidden[0].cpu, hidden[1].cpu, 1.25);
    bench::ReportRow(quoteName + ", program / minimal Qt client", "us", quote[0].wall,
                     quote[1].wall, 1.1);
    bench::ReportRow(quoteName + ", processor, program / minimal Qt client", "us", quote[0].cpu,
                     quote[1].cpu, 1.1);
    return 0;
}
