// Host name lookups off the GUI thread, so that a slow name server never freezes the window.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform::resolver {

// The addresses a lookup is for.
enum class Family { IPv4, IPv6, Any };

// Why a lookup found no address.
enum class LookupFailure {
    None,
    NoName,    // the name is not known (or, read as an address only, is none)
    TryAgain,  // the name server did not answer in time
    Fail,      // the name server failed for good
    NoData,    // the name is known but has no address of the family
    System,    // the system failed; systemError tells how
};

struct HostAddress {
    bool isIPv6 = false;
    std::array<std::uint8_t, 16> bytes{};  // network byte order; an IPv4 address in the first 4
    std::uint32_t scopeId = 0;             // the zone of an IPv6 address, 0 for none
};

struct LookupAnswer {
    LookupFailure failure = LookupFailure::None;
    int systemError = 0;
    std::vector<HostAddress> addresses;  // in the order the system's resolver gives, best first
    std::string canonicalName;
};

// Reads an address in its text forms at once, asking no name server: an IPv4 one as the C
// library's dotted forms, an IPv6 one with a zone index (an interface's name or number) after
// a %. Anything else fails as NoName.
LookupAnswer ReadAddress(const std::string& text, Family family);

// One lookup under way. The lookup thread and the GUI thread share it; whoever lets go of it
// last frees it, so an answer that comes after its caller gave up lands nowhere harmful.
class PendingLookup {
   public:
    bool finished() const;
    LookupAnswer answer() const;
    // No answer is delivered any more.
    void abandon() { onAnswer_ = nullptr; }

   private:
    friend std::shared_ptr<PendingLookup> StartLookup(const std::string&, Family,
                                                      std::function<void()>);
    friend void Keep(const std::shared_ptr<PendingLookup>&, LookupAnswer);
    friend void Tell(const std::shared_ptr<PendingLookup>&);

    mutable std::mutex mutex_;
    bool finished_ = false;
    LookupAnswer answer_;
    std::function<void()> onAnswer_;  // touched on the GUI thread only
};

// Starts looking up the addresses of a family for a name (an address text resolves as
// itself). onAnswer runs later on the GUI thread, from its event loop, unless the lookup was
// abandoned.
std::shared_ptr<PendingLookup> StartLookup(const std::string& name, Family family,
                                           std::function<void()> onAnswer);

}  // namespace platform::resolver
