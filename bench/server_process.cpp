// The benchmarks' servers, over the tests' loopback servers.
#include "server_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "measure.h"
#include "suite_clock.h"
#include "support/loopback_server.h"

namespace bench {

namespace {

// The bytes of the n-th connection's reply.
std::string ReplyBytes(const Reply& reply, std::uint32_t n, const std::string& quoteFill) {
    // The value goes out in network byte order, highest byte first: with the default firstTime and
    // n = 0, 3047025600 is sent as B5 9D EB C0. The sum is unsigned 32-bit, so it wraps to zero
    // past the largest value, as the Time protocol's own counter does.
    if (reply.kind == Reply::Kind::Time) {
        const std::uint32_t value = reply.firstTime + n;
        return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                static_cast<char>(value >> 8), static_cast<char>(value)};
    }
    std::string text = "Quote number " + std::to_string(n) + "\r\n";
    // The comparison guards the unsigned subtraction, which would wrap to a huge length when the
    // counting line is already longer than the reply. For 20 bytes and n = 7 the line takes 16 and
    // the fill gives 4.
    text +=
        quoteFill.substr(0, reply.quoteBytes > text.size() ? reply.quoteBytes - text.size() : 0);
    // Cuts the counting line itself when quoteBytes is smaller than it: 10 bytes leave "Quote
    // numb".
    return text.substr(0, reply.quoteBytes);
}

// Answers connections until the control pipe closes; each is answered and closed in turn, as
// the one thread of a small server does.
void Serve(int listener, int control, const Reply& reply) {
    // Built once, before the first connection, so that a large quote costs each reply only a copy.
    // It ends up at least quoteBytes long, and stays empty for a Time reply, whose quoteBytes is
    // 0.
    std::string fill;
    while (fill.size() < reply.quoteBytes)
        fill += "Who is wise? He that learns from everyone. Who is rich? He that is content. ";
    for (std::uint32_t n = 0;; ++n) {
        // Nothing is ever written to the control pipe. When its last write end closes, poll
        // reports a hangup in revents, whether or not that was asked for.
        pollfd watched[2] = {{listener, POLLIN, 0}, {control, POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0 && errno != EINTR) return;
        // Tested before the listener, so that a closed control pipe ends the server even while
        // connections wait. After an interrupted poll both revents are zero and the loop simply
        // polls again.
        if (watched[1].revents != 0) return;
        if ((watched[0].revents & POLLIN) == 0) continue;
        const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        const std::string bytes = ReplyBytes(reply, n, fill);
        // send may take only part of a large quote, so the rest is offered again. MSG_NOSIGNAL
        // turns a client that has gone into an error return; without it SIGPIPE would end the
        // whole server instead of this one reply.
        for (std::size_t sent = 0; sent < bytes.size();) {
            const long wrote =
                ::send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (wrote <= 0) break;
            sent += static_cast<std::size_t>(wrote);
        }
        ::close(connection);
    }
}

}  // namespace

ReplyServerProcess::ReplyServerProcess(std::uint16_t port, Reply reply) {
    int toChild[2];
    int fromChild[2];
    // Leaves pid_ and control_ at -1 and ready_ false, so the destructor has nothing to close or
    // wait for.
    if (::pipe2(toChild, O_CLOEXEC) != 0) return;
    if (::pipe2(fromChild, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    // The child must drop its own copy of the control pipe's write end, or poll in Serve would
    // never see the hangup.
    if (pid_ == 0) {
        ::close(toChild[1]);
        ::close(fromChild[0]);
        const int listener = testsupport::OpenListener(port, 64);
        const char answer = listener >= 0 ? '1' : '0';
        // The answer is sent only once the listener is open, so a parent that reads '1' can
        // connect at once. _exit skips the exit handlers and static destructors copied from the
        // parent; a normal exit here would remove the parent's settings directory.
        if (::write(fromChild[1], &answer, 1) != 1 || listener < 0) ::_exit(1);
        Serve(listener, toChild[0], reply);
        ::_exit(0);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    control_ = toChild[1];
    char answer = '0';
    // Blocks until the child has answered or ended. A child that dies first closes its write end,
    // read returns 0 and ready_ stays false.
    ready_ = pid_ > 0 && ::read(fromChild[0], &answer, 1) == 1 && answer == '1';
    ::close(fromChild[0]);
}

ReplyServerProcess::~ReplyServerProcess() {
    // Closing comes before waiting: the child leaves Serve only on the hangup, so the other order
    // would wait forever. The wait also reaps the child.
    if (control_ >= 0) ::close(control_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
}

struct HangingListener::State {
    explicit State(std::uint16_t port) : port(port) {}
    testsupport::HangingPort port;
};

HangingListener::HangingListener(std::uint16_t port) : state_(std::make_unique<State>(port)) {}
// Defined here, where State is complete, because unique_ptr needs the whole type to delete it.
HangingListener::~HangingListener() = default;
bool HangingListener::ready() const {
    return state_->port.ready();
}

int StartSibling(const std::string& program, const std::vector<std::string>& arguments,
                 int* output) {
    // Found from the running executable, not from the working directory or PATH, so a benchmark
    // can be started from anywhere.
    const std::filesystem::path path =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / program;
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) return -1;
    // Taken before the fork, so that the time from this moment includes the cost of fork and exec.
    const std::string start = std::to_string(static_cast<long long>(NowMicroseconds()));
    const int pid = ::fork();
    // dup2 gives the child a standard output without the close-on-exec flag, while both original
    // pipe ends vanish at exec. A program that cannot be run exits with 127 and prints nothing,
    // which Reported later turns into -1.
    if (pid == 0) {
        ::dup2(pipe[1], STDOUT_FILENO);
        // By convention argv[0] is the program itself. execv takes pointers to non-const
        // characters but does not change them, hence the casts.
        std::vector<char*> argv{const_cast<char*>(path.c_str())};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::setenv("WENDLE_BENCH_START", start.c_str(), 1);
        ::execv(path.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(pipe[1]);
    *output = pipe[0];
    return pid;
}

// Takes over both the descriptor and the child. It reads to the end of the output before waiting,
// since a child that fills the pipe would block in its write and never exit. The exit status is
// not passed on.
std::string Collect(int pid, int output) {
    std::string text;
    char buffer[512];
    long got;
    while ((got = ::read(output, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(got));
    ::close(output);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return text;
}

std::string RunSibling(const std::string& program, const std::vector<std::string>& arguments) {
    int output = -1;
    const int pid = StartSibling(program, arguments, &output);
    return pid < 0 ? std::string() : Collect(pid, output);
}

// The first match wins, and atof stops at the first character that is no part of a number:
// "frame_us=12.5 rss_kb=900" gives 12.5 for frame_us. A value that is not a number reads as 0, so
// -1 means only that the name is absent or the value itself is -1.
double Reported(const std::string& output, const std::string& name) {
    // The name whole, not the end of a longer one ("wall_us" in "cold_wall_us").
    for (std::size_t at = output.find(name + "="); at != std::string::npos;
         at = output.find(name + "=", at + 1))
        if (at == 0 || output[at - 1] == ' ' || output[at - 1] == '\n')
            return std::atof(output.c_str() + at + name.size() + 1);
    return -1;
}

long PeakResidentKilobytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes already.
    return usage.ru_maxrss;
}

double ProcessorMicroseconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    auto micro = [](const timeval& t) { return t.tv_sec * 1e6 + static_cast<double>(t.tv_usec); };
    // User and system time of all this process's threads; RUSAGE_SELF leaves children out, which
    // is why a server in its own process does not count.
    return micro(usage.ru_utime) + micro(usage.ru_stime);
}

namespace {

// Whether this process runs in a network namespace of its own with only loopback; the
// benchmarks bind the services' real ports and refuse to run anywhere else.
bool InPrivateNetwork() {
    ifaddrs* interfaces = nullptr;
    if (::getifaddrs(&interfaces) != 0) return false;
    bool onlyLoopback = true;
    // One interface without the loopback flag is enough to answer no, as is a failure to list
    // them.
    for (const ifaddrs* entry = interfaces; entry != nullptr; entry = entry->ifa_next)
        if ((entry->ifa_flags & IFF_LOOPBACK) == 0) onlyLoopback = false;
    ::freeifaddrs(interfaces);
    return onlyLoopback;
}

// Whether this process runs in a user namespace other than the machine's first one, which maps
// every id ("0 0 4294967295"): only there is the right to set the clock out of reach, whoever
// the process is.
bool InPrivateUsers() {
    std::FILE* map = std::fopen("/proc/self/uid_map", "r");
    if (map == nullptr) return false;
    unsigned long inside = 0, outside = 0, count = 0;
    // Only the first line of the map is read. "0 1000 1" has a count of 1 and so is private; a map
    // that cannot be read counts as not private.
    const bool read = std::fscanf(map, "%lu %lu %lu", &inside, &outside, &count) == 3;
    std::fclose(map);
    return read && count != 4294967295ul;
}

// The settings directory made by the first process of a run; removed when that one ends.
struct SettingsDirectory {
    std::filesystem::path path;
    ~SettingsDirectory() {
        // Takes the error code form because a destructor must not throw.
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace

// Call this before the QApplication is made, since Qt reads its platform from the environment
// then. The platform is set without overwriting, so a caller's choice of display stands.
void PrepareEnvironment() {
    RecordClockInTheSuite();
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent", 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::signal(SIGPIPE, SIG_IGN);
    // Children inherit the variable, so they share the first process's directory and never reach
    // the static object that would remove it.
    if (::getenv("WENDLE_BENCH_SETTINGS") != nullptr) return;
    // Static, so that the directory lasts until this process exits normally.
    static SettingsDirectory own;
    own.path =
        std::filesystem::temp_directory_path() / ("wendle-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(own.path);
    ::setenv("WENDLE_BENCH_SETTINGS", own.path.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", own.path.c_str(), 1);
}

bool PrepareInNamespace(const char* benchmark) {
    PrepareEnvironment();
    if (InPrivateNetwork() && InPrivateUsers()) return true;
    std::fprintf(stderr, "%s: run inside the private namespace (scripts/bench.sh)\n", benchmark);
    return false;
}

}  // namespace bench
