// The minimal Qt Widgets client: the same probe done asynchronously with QTcpSocket, the same
// texts shown in four QLabels placed where the dialog shows them, and nothing else.
#pragma once

#include <cstdint>
#include <memory>

namespace bench {

class QtClient {
   public:
    enum class Service { Time, Quote };

    QtClient(std::uint16_t port, Service service);
    ~QtClient();
    QtClient(const QtClient&) = delete;
    QtClient& operator=(const QtClient&) = delete;

    void show();
    // Starts one probe: the time on line and the sent count are shown at once, the reply and
    // the received count when it comes.
    void probe();
    int received() const;

   private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace bench
