// Host name lookups off the GUI thread, so that a slow name server never freezes the window.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace platform::resolver {

// Why a lookup found no IPv4 address.
enum class LookupFailure {
    None,
    NoName,    // the name is not known
    TryAgain,  // the name server did not answer in time
    Fail,      // the name server failed for good
    NoData,    // the name is known but has no IPv4 address
    System,    // the system failed; systemError tells how
};

struct LookupAnswer {
    LookupFailure failure = LookupFailure::None;
    int systemError = 0;
    std::uint32_t address = 0;  // the first address, network byte order
    std::string canonicalName;
};

// One lookup under way. The worker thread and the GUI thread share it; whoever lets go of it
// last frees it, so an answer that comes after its caller gave up lands nowhere harmful.
class PendingLookup {
   public:
    bool finished() const;
    LookupAnswer answer() const;
    // No answer is delivered any more.
    void abandon() { onAnswer_ = nullptr; }

   private:
    friend std::shared_ptr<PendingLookup> StartLookup(const std::string&, std::function<void()>);
    friend void Deliver(const std::shared_ptr<PendingLookup>&, LookupAnswer);

    mutable std::mutex mutex_;
    bool finished_ = false;
    LookupAnswer answer_;
    std::function<void()> onAnswer_;  // touched on the GUI thread only
};

// Starts looking up an IPv4 address for a name (a dotted address resolves numerically).
// onAnswer runs later on the GUI thread, from its event loop, unless the lookup was abandoned.
std::shared_ptr<PendingLookup> StartLookup(const std::string& name, std::function<void()> onAnswer);

}  // namespace platform::resolver
