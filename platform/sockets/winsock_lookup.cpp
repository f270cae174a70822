// Host addresses: dotted addresses read at once, host names looked up off the GUI thread
// while the caller waits in the blocking hook's nested loop.
#include <cstring>
#include <string>

#include "platform/sockets/detail/net_posix.h"
#include "platform/sockets/detail/observer.h"
#include "platform/sockets/detail/resolver.h"
#include "platform/sockets/detail/winsock_calls.h"
#include "platform/sockets/detail/winsock_errors.h"
#include "platform/sockets/winsock.h"
#include "platform/windows/blocking_wait.h"

using platform::sockets::Fail;

namespace {

constexpr short ADDRESS_LENGTH = 4;

// The entry gethostbyname answers: the library's own, valid until the next lookup.
struct HostEntry {
    std::string name;
    char address[ADDRESS_LENGTH] = {};
    char* addresses[2] = {address, nullptr};
    char* aliases[1] = {nullptr};
    hostent entry{};
};

HostEntry hostEntry;

}  // namespace

u_long inet_addr(const char* text) {
    std::uint32_t address = 0;
    if (!platform::net::ParseDottedAddress(text, &address)) return INADDR_NONE;
    return address;
}

hostent* gethostbyname(const char* name) {
    if (!platform::sockets::Started()) return Fail(WSANOTINITIALISED), nullptr;
    if (name == nullptr) return Fail(WSAEFAULT), nullptr;
    if (platform::blocking::InProgress()) return Fail(WSAEINPROGRESS), nullptr;

    if (auto* observer = platform::sockets::ObserverInUse()) observer->LookupStarted();
    platform::blocking::BlockingWait wait(0);
    auto lookup = platform::resolver::StartLookup(name, [&wait] { wait.finish(); });
    const bool answered = wait.run();
    // Whatever comes now is for nobody: the wait it would end is gone.
    lookup->abandon();
    if (!answered) return Fail(WSAEINTR), nullptr;

    const platform::resolver::LookupAnswer answer = lookup->answer();
    if (answer.failure != platform::resolver::LookupFailure::None) {
        return Fail(platform::WinsockLookupErrorOf(answer.failure, answer.systemError)), nullptr;
    }
    hostEntry.name = answer.canonicalName;
    std::memcpy(hostEntry.address, &answer.address, ADDRESS_LENGTH);
    hostEntry.entry.h_name = hostEntry.name.data();
    hostEntry.entry.h_aliases = hostEntry.aliases;
    hostEntry.entry.h_addrtype = AF_INET;
    hostEntry.entry.h_length = ADDRESS_LENGTH;
    hostEntry.entry.h_addr_list = hostEntry.addresses;
    return &hostEntry.entry;
}
