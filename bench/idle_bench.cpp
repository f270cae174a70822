// The whole program in a process of its own, left to run as a person leaves it, against the
// native twin doing the same, with the bare Qt dialog as the floor: probing Time (a loopback
// server) every second, probing every 60 seconds, and stopped (Go, then Stop). All of them run
// side by side for the same stretch, in several rounds. Each is measured from outside, so
// that measuring costs it nothing: its processor time (the process's clock, every thread) and
// its wake-ups (the context switches of all its threads, voluntary and not, from /proc).
//   idle_bench [--seconds 20] [--rounds 3] [--platform offscreen]
// The platform names the display the children run on (QT_QPA_PLATFORM and its server are set
// up by the caller); it labels the rows.
#include <dirent.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "child_run.h"
#include "measure.h"
#include "server_process.h"

namespace {

constexpr std::uint16_t TIME_PORT = 37;

// What a child has used so far.
struct Usage {
    double cpuUs = -1;
    long switches = 0;
    int threads = 0;
};

// The processor time of the whole process, and the context switches of every thread it has
// now.
Usage UsageOf(int pid) {
    Usage usage;
    clockid_t clock;
    timespec now{};
    if (::clock_getcpuclockid(pid, &clock) == 0 && ::clock_gettime(clock, &now) == 0)
        usage.cpuUs =
            static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* directory = ::opendir(tasks.c_str());
    if (directory == nullptr) return usage;
    while (const dirent* entry = ::readdir(directory)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream status(tasks + "/" + entry->d_name + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
                line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                usage.switches += std::atol(line.c_str() + line.find(':') + 1);
        }
        ++usage.threads;
    }
    ::closedir(directory);
    return usage;
}

// A line of the child's output, without its end; empty at the end of it.
std::string ReadLine(int fd) {
    std::string line;
    char c;
    while (::read(fd, &c, 1) == 1 && c != '\n') line += c;
    return line;
}

struct Child {
    Child(const char* program, int interval) : program(program), interval(interval) {}
    const char* program;
    int interval;  // seconds between probes; 0: stopped
    int pid = -1;
    int output = -1;
    Usage before, after;
    std::string report;
};

// Waits for the child's "ready", measures its stretch and collects its report.
void Measure(Child* child, int seconds) {
    if (ReadLine(child->output) != "ready") return;
    using std::chrono::milliseconds;
    const auto ready = std::chrono::steady_clock::now();
    std::this_thread::sleep_until(ready + milliseconds(bench::SETTLING_MS));
    child->before = UsageOf(child->pid);
    std::this_thread::sleep_until(ready + milliseconds(bench::SETTLING_MS + seconds * 1000));
    child->after = UsageOf(child->pid);
    child->report = bench::Collect(child->pid, child->output);
    child->pid = -1;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (!bench::PrepareInNamespace("idle_bench")) return 2;
    bench::ReplyServerProcess server(TIME_PORT, bench::Reply::Time());
    if (!server.ready()) return 2;
    const int seconds = bench::IntArgument(argc, argv, "--seconds", 20);
    const int rounds = bench::IntArgument(argc, argv, "--rounds", 3);
    const std::string platform = bench::TextArgument(argc, argv, "--platform", "offscreen");
    // The program, the twin and the floor probing every second; the program and the twin
    // probing every minute, and stopped.
    const std::vector<Child> children{{"wendle_run", 1},  {"twin_run", 1},  {"bare_dialog", 1},
                                      {"wendle_run", 60}, {"twin_run", 60}, {"wendle_run", 0},
                                      {"twin_run", 0}};
    const double perHour = 3600.0 / seconds / 1e6;  // processor seconds an hour
    std::vector<bench::Rounds> cpu(children.size()), wakeUps(children.size());
    for (int round = 0; round < rounds; ++round) {
        std::vector<Child> running = children;
        for (Child& child : running)
            child.pid = bench::StartSibling(
                child.program,
                {"--idle", std::to_string(seconds), "--interval", std::to_string(child.interval)},
                &child.output);
        std::vector<std::thread> measuring;
        for (Child& child : running) measuring.emplace_back(Measure, &child, seconds);
        for (std::thread& thread : measuring) thread.join();
        for (std::size_t i = 0; i < running.size(); ++i) {
            const Child& child = running[i];
            const double replies = bench::Reported(child.report, "work");
            const bool probing = child.interval > 0 && std::string(child.program) != "bare_dialog";
            const double expected = child.interval == 1 ? seconds : 1;
            if (child.before.cpuUs < 0 || child.after.cpuUs < 0 || replies < 0 ||
                (probing && replies < expected)) {
                std::fprintf(stderr,
                             "idle_bench: %s (interval %d) reported nothing, or its probes went "
                             "unanswered: %s\n",
                             child.program, child.interval, child.report.c_str());
                return 1;
            }
            if (child.after.threads != child.before.threads)
                std::fprintf(stderr, "idle_bench: %s (interval %d) went from %d threads to %d\n",
                             child.program, child.interval, child.before.threads,
                             child.after.threads);
            cpu[i].push_back((child.after.cpuUs - child.before.cpuUs) * perHour);
            wakeUps[i].push_back(static_cast<double>(child.after.switches - child.before.switches) /
                                 seconds);
        }
        std::printf(
            "%s, %d s, round %d: processor (%% of a core) and wake-ups a second of all threads\n",
            platform.c_str(), seconds, round + 1);
        for (std::size_t i = 0; i < running.size(); ++i)
            std::printf("  %-12s %-12s %7.3f %%  %6.2f a second  (%d threads)\n",
                        running[i].program,
                        running[i].interval == 0   ? "stopped"
                        : running[i].interval == 1 ? "every second"
                                                   : "every minute",
                        cpu[i].back() / 36, wakeUps[i].back(), running[i].after.threads);
    }
    const std::string on = ", " + platform;
    using bench::ReportRow;
    using bench::Target;
    ReportRow("CPU per hour probing every second" + on + ", program / native twin", "s", cpu[0],
              cpu[1], 1.0);
    ReportRow("CPU per hour probing every second" + on + ", program / bare dialog (floor)", "s",
              cpu[0], cpu[2], 0);
    ReportRow("Wake-ups a second probing every second" + on + ", program / native twin", "/s",
              wakeUps[0], wakeUps[1], Target::Value(1.1));
    ReportRow("Wake-ups a second probing every 60 s" + on + ", program / native twin", "/s",
              wakeUps[3], wakeUps[4], Target::Value(1.1));
    ReportRow("Wake-ups a second stopped" + on + ", program / native twin", "/s", wakeUps[5],
              wakeUps[6], Target::Value(0.05));
    ReportRow("Wake-ups a second probing every second" + on + ", bare dialog (floor)", "/s",
              wakeUps[2], {}, Target::None());
    return 0;
}
