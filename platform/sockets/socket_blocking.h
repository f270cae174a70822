// The one blocking socket call that may wait at a time. It waits in a nested event loop, so
// that timers, posted messages, socket notices, repaints and clicks go on meanwhile.
#pragma once

#include <memory>

namespace platform::blocking {

// Whether a blocking call waits now.
bool InProgress();
// Ends the waiting call, which then fails as cancelled; false when no call waits.
bool Cancel();
// Ends the waiting call if it waits on behalf of this socket (which is about to go).
void CancelFor(unsigned int socket);

class BlockingWait {
   public:
    // socket: the socket on whose behalf the call waits, 0 for none.
    explicit BlockingWait(unsigned int socket);
    ~BlockingWait();
    BlockingWait(const BlockingWait&) = delete;
    BlockingWait& operator=(const BlockingWait&) = delete;

    // The wait also ends as soon as this descriptor can be written (a connect is done).
    void finishWhenWritable(int fd);
    // The wait also ends as soon as this descriptor has data or the end of data.
    void finishWhenReadable(int fd);
    // Ends the wait as done; harmless once it has ended.
    void finish();
    // Waits until finished or cancelled; answers true when finished. Only one wait may run at
    // a time: the caller asks InProgress first.
    bool run();

    struct State;  // what a cancel reaches; known only to the blocking hook

   private:
    std::unique_ptr<State> state_;
};

}  // namespace platform::blocking
