// The one blocking call that may wait at a time. It waits in a nested event loop, so that
// timers, posted messages, socket notices, repaints and clicks go on meanwhile.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace platform::blocking {

// Whether a blocking call waits now.
bool InProgress();
// Ends the waiting call, which then fails as cancelled; false when no call waits.
bool Cancel();
// Ends the waiting call if it waits on behalf of this owner (a socket about to go).
void CancelFor(unsigned int owner);

class BlockingWait {
   public:
    // owner: on whose behalf the call waits (a socket's handle), 0 for none.
    explicit BlockingWait(unsigned int owner);
    ~BlockingWait();
    BlockingWait(const BlockingWait&) = delete;
    BlockingWait& operator=(const BlockingWait&) = delete;

    // Runs once as soon as the wait ends, finished or cancelled: a cancel may be followed at
    // once by the closing of what the wait watched, so that is let go of here.
    void whenEnded(std::function<void()> ended);
    // Ends the wait as done; harmless once it has ended.
    void finish();
    // Ends the wait, unfinished, once this long has passed in run() without a finish or a
    // cancel; timedOut() then tells it apart from a cancel.
    void limitTo(std::chrono::milliseconds limit);
    // Waits until finished, cancelled or out of time; answers true when finished. Only one
    // wait may run at a time: the caller asks InProgress first.
    bool run();
    bool timedOut() const;

    struct State;  // what a cancel reaches; known only to the blocking hook

   private:
    std::unique_ptr<State> state_;
};

}  // namespace platform::blocking
