// A loopback server in a process of its own, so that its work is never counted as the
// benchmark's, and a port whose connects hang.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bench {

// An RFC 868 server on 127.0.0.1 in a child process, answering every connection with the same
// four bytes; it ends with this object.
class TimeServerProcess {
   public:
    TimeServerProcess(std::uint16_t port, std::uint32_t value);
    ~TimeServerProcess();
    TimeServerProcess(const TimeServerProcess&) = delete;
    TimeServerProcess& operator=(const TimeServerProcess&) = delete;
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
// The same, for a benchmark that binds the services' real ports: false (and says why) outside
// the private network namespace with only loopback.
bool PrepareInNamespace(const char* benchmark);

}  // namespace bench
