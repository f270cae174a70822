// A loopback server in a process of its own, so that its work is never counted as the
// benchmark's, and a port whose connects hang.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bench {

// What a reply server sends on each connection before it closes: a Time reply one second
// later than the connection before (so that every probe shows a new date), or a Quote of the
// given size whose first line counts the connections (so that every probe shows a new text).
struct Reply {
    enum class Kind { Time, Quote };
    Kind kind = Kind::Time;
    std::uint32_t firstTime = 3047025600u;  // 1996-07-22 12:00:00 UTC
    std::size_t quoteBytes = 0;

    static Reply Time() { return {}; }
    static Reply Quote(std::size_t bytes) { return {Kind::Quote, 0, bytes}; }
};

// A server on 127.0.0.1 in a child process of its own, answering one connection after another
// as `reply` says; it ends with this object.
class ReplyServerProcess {
   public:
    ReplyServerProcess(std::uint16_t port, Reply reply);
    ~ReplyServerProcess();
    ReplyServerProcess(const ReplyServerProcess&) = delete;
    ReplyServerProcess& operator=(const ReplyServerProcess&) = delete;
    bool ready() const { return ready_; }

   private:
    int pid_ = -1;
    int control_ = -1;  // the child ends when this closes
    bool ready_ = false;
};

// A listener on this port whose connects get no answer, for as long as this object lives.
class HangingListener {
   public:
    explicit HangingListener(std::uint16_t port);
    ~HangingListener();
    bool ready() const;

   private:
    struct State;
    std::unique_ptr<State> state_;
};

// Runs this directory's program of that name with the arguments and answers what it printed;
// the child learns the moment it was started in WENDLE_BENCH_START (microseconds of the
// steady clock).
std::string RunSibling(const std::string& program, const std::vector<std::string>& arguments);
// Starts the same without waiting; Collect waits for it and answers what it printed.
int StartSibling(const std::string& program, const std::vector<std::string>& arguments,
                 int* output);
std::string Collect(int pid, int output);
// What a child reports: the number after "name=" in its output, or -1.
double Reported(const std::string& output, const std::string& name);
// The peak resident memory of this process, in kilobytes, and its processor time so far, in
// microseconds.
long PeakResidentKilobytes();
double ProcessorMicroseconds();

// Cleared D-Bus addresses and a settings directory of the benchmark's own.
void PrepareEnvironment();
// The same, for a benchmark that binds the services' real ports and makes the program's real
// clock call: false (and says why) outside a private user namespace (where no setting of the
// clock can succeed) with a network namespace of only loopback.
bool PrepareInNamespace(const char* benchmark);

}  // namespace bench
