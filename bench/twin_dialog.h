// The program's dialog written again in plain Qt Widgets, the native twin the benchmarks
// measure the program against: the same 42 controls at the same places, the same button
// faces, its settings in QSettings, a one-second QTimer and QTcpSocket probes that show the
// same texts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace bench {

class TwinDialog {
   public:
    enum class Service { Time, Quote };

    // Opens the dialog, its settings loaded, and shows it.
    TwinDialog();
    ~TwinDialog();
    TwinDialog(const TwinDialog&) = delete;
    TwinDialog& operator=(const TwinDialog&) = delete;

    // Sets the host (127.0.0.1), the interval and the service, and clicks Go; `driven`
    // stops the timer at once, so that the benchmark calls each tick.
    void start(Service service, bool driven, int interval = 1);
    // Stop clicked.
    void stop();
    // The host the next ticks probe: a dotted address, or a name.
    void setHost(const std::string& host);
    void select(Service service);
    void show(bool shown);
    void tick();
    int received() const;

    struct State;

   private:
    std::unique_ptr<State> state_;
};

}  // namespace bench
