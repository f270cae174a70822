// The plain Qt Widgets client: the same Time probe done asynchronously with QTcpSocket, the
// same texts shown in QLabels.
#pragma once

#include <cstdint>
#include <memory>

namespace bench {

class QtTimeClient {
   public:
    explicit QtTimeClient(std::uint16_t port);
    ~QtTimeClient();
    QtTimeClient(const QtTimeClient&) = delete;
    QtTimeClient& operator=(const QtTimeClient&) = delete;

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
