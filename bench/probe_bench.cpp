// Probes through the program's real path against the same probes done by the native twin, by
// a minimal Qt client and by a bare blocking POSIX client, interleaved, on loopback. Every Time
// reply is one second later than the one before, and every side makes its clock call. The
// host is the dotted address, and then "localhost", which each side resolves as it resolves a
// name (the program and the twin on a thread, the bare client in its own call). Processor time
// is the whole process's, every thread of it.
//   probe_bench [--probes 1000] [--rounds 3]
//                                          the comparison table
//   probe_bench --client dialog|hidden|twin|qt|bare|dialog-name|hidden-name|twin-name|
//                        bare-name|quote|quote-qt --probes N
//                                          one contender alone (for counting its calls)
//   probe_bench --serve [--quote-bytes N]  only the servers, until ended (so that a count of
//                                          the contender's calls leaves them out: the
//                                          contender run with WENDLE_BENCH_SERVED=1 uses them)
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "bare_client.h"
#include "event_pump.h"
#include "measure.h"
#include "platform/windows/application.h"
#include "program_dialog.h"
#include "qt_client.h"
#include "server_process.h"
#include "twin_dialog.h"

namespace {

constexpr std::uint16_t TIME_PORT = 37;
constexpr std::uint16_t QUOTE_PORT = 17;
constexpr int WARM_UP = 50;
constexpr const char* DOTTED = "127.0.0.1";
constexpr const char* NAME = "localhost";
constexpr std::size_t QUOTE_BYTES = 64 * 1024;
constexpr std::size_t QUOTE_MIB_BYTES = 1024 * 1024;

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
    return !bench::BareTimeProbe(DOTTED, TIME_PORT).empty();
}

bool BareNameProbe() {
    return !bench::BareTimeProbe(NAME, TIME_PORT).empty();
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
            const double startCpu = bench::ProcessMicroseconds();
            const double start = bench::NowMicroseconds();
            if (!contenders[i]()) {
                std::fprintf(stderr, "probe_bench: a probe got no reply\n");
                return false;
            }
            const double took = bench::NowMicroseconds() - start;
            const double used = bench::ProcessMicroseconds() - startCpu;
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

// The Quote server on its port, answering with replies of the size given; a new size ends the
// server before and starts another.
class QuoteServer {
   public:
    bool serve(std::size_t bytes) {
        server_.reset();
        server_ =
            std::make_unique<bench::ReplyServerProcess>(QUOTE_PORT, bench::Reply::Quote(bytes));
        if (!server_->ready())
            std::fprintf(stderr, "probe_bench: no Quote server on port %d\n", QUOTE_PORT);
        return server_->ready();
    }

   private:
    std::unique_ptr<bench::ReplyServerProcess> server_;
};

int main(int argc, char* argv[]) {
    if (!bench::PrepareInNamespace("probe_bench")) return 2;
    const bool served = std::getenv("WENDLE_BENCH_SERVED") != nullptr;
    const bool serveOnly = bench::HasArgument(argc, argv, "--serve");
    std::unique_ptr<bench::ReplyServerProcess> timeServer;
    QuoteServer quoteServer;
    if (!served) {
        timeServer = std::make_unique<bench::ReplyServerProcess>(TIME_PORT, bench::Reply::Time());
        if (!timeServer->ready()) {
            std::fprintf(stderr, "probe_bench: no Time server on port %d\n", TIME_PORT);
            return 2;
        }
        const int quoteBytes = bench::IntArgument(argc, argv, "--quote-bytes", QUOTE_BYTES);
        if (!quoteServer.serve(static_cast<std::size_t>(quoteBytes))) return 2;
    }
    if (serveOnly) {
        std::printf("serving\n");
        std::fflush(stdout);
        for (;;) ::pause();
    }
    const std::string only = bench::TextArgument(argc, argv, "--client", "");
    platform::PrepareWindowSystem();
    QApplication application(argc, argv);
    bench::UseProgram();
    const int probes = bench::IntArgument(argc, argv, "--probes", 1000);
    const int rounds = bench::IntArgument(argc, argv, "--rounds", 3);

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
    const auto useHost = [&](const char* host) {
        bench::SetProgramHost(host);
        twin.setHost(host);
    };
    const Contender dialog = DialogProbe;
    const Contender twinProbe = [&] { return TwinProbe(twin); };
    const Contender qt = [&] { return QtProbe(qtClient); };
    const Contender quoteQt = [&] { return QtProbe(qtQuote); };

    if (!only.empty()) {
        const std::map<std::string, Contender> alone{
            {"dialog", dialog},           {"hidden", dialog},
            {"twin", twinProbe},          {"qt", qt},
            {"bare", BareProbe},          {"dialog-name", dialog},
            {"hidden-name", dialog},      {"twin-name", twinProbe},
            {"bare-name", BareNameProbe}, {"quote", dialog},
            {"quote-qt", quoteQt}};
        if (alone.count(only) == 0) return 2;
        if (only.rfind("hidden", 0) == 0) bench::ShowProgramDialog(false);
        if (only.find("-name") != std::string::npos) useHost(NAME);
        if (only.rfind("quote", 0) == 0 && only.find("-qt") == std::string::npos)
            bench::SelectProgramService(bench::QuoteServiceButton());
        if (only.rfind("quote-qt", 0) == 0) qtQuote.show();
        for (int i = 0; i < probes; ++i)
            if (!alone.at(only)()) return 1;
        bench::CloseProgramDialog();
        return 0;
    }

    const auto quoteSection = [&](std::size_t bytes) {
        return [&, bytes] {
            showShown(true, false);
            useHost(DOTTED);
            if (!served && !quoteServer.serve(bytes)) std::exit(2);
            bench::SelectProgramService(bench::QuoteServiceButton());
            qtQuote.show();
            bench::FlushEvents();
        };
    };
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
    sections.push_back({"Time probe of \"localhost\", shown",
                        {"dialog shown", "native twin shown"},
                        {dialog, twinProbe},
                        [&] {
                            useHost(NAME);
                            showShown(true, true);
                        },
                        {}});
    sections.push_back({"Time probe of \"localhost\", dialog hidden",
                        {"dialog hidden", "bare POSIX client"},
                        {dialog, BareNameProbe},
                        [&] { showShown(false, false); },
                        {}});
    sections.push_back({"Quote probe, 64 KiB",
                        {"dialog shown, Quote", "minimal Qt client, Quote"},
                        {dialog, quoteQt},
                        quoteSection(QUOTE_BYTES),
                        {}});
    sections.push_back({"Quote probe, 1 MiB",
                        {"dialog shown, Quote", "minimal Qt client, Quote"},
                        {dialog, quoteQt},
                        quoteSection(QUOTE_MIB_BYTES),
                        {}});
    // The rounds of each section follow one another; its contenders are interleaved.
    for (Section& section : sections) {
        section.before();
        section.measured.resize(section.contenders.size());
        for (int round = 0; round < rounds; ++round)
            if (!Round(probes, section.contenders, &section.measured)) return 1;
        if (&section == &sections.front() || &section == &sections[2])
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
    // Each row compares a section's first contender with another of the same section, in
    // wall time from start to painted and in the process's processor time.
    struct Row {
        const char* what;
        std::size_t section, baseline;
        double wallTarget, cpuTarget;
    };
    const Row rows[] = {
        {"Time probe shown, program / native twin", 0, 1, 1.0, 1.0},
        {"Time probe shown, program / minimal Qt client", 0, 2, 0, 0},
        {"Time probe hidden, program / bare POSIX client", 1, 1, 0, 1.1},
        {"Time probe of localhost shown, program / native twin", 2, 1, 0, 0},
        {"Time probe of localhost hidden, program / bare POSIX client", 3, 1, 0, 0},
        {"Quote of 64 KiB shown, program / minimal Qt client", 4, 1, 1.1, 1.1},
        {"Quote of 1 MiB shown, program / minimal Qt client", 5, 1, 1.05, 1.05},
    };
    for (const Row& row : rows) {
        const auto& measured = sections[row.section].measured;
        std::string what = row.what;
        bench::ReportRow(what, "us", measured[0].wall, measured[row.baseline].wall, row.wallTarget);
        what.insert(what.find(','), ", processor");
        bench::ReportRow(what, "us", measured[0].cpu, measured[row.baseline].cpu, row.cpuTarget);
    }
    return 0;
}
