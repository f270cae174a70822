// Host addresses: dotted addresses read at once, host names looked up off the GUI thread
// while the caller waits in the blocking hook's nested loop; gethostbyname answers a name's
// first IPv4 address, getaddrinfo every address of both families.
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/sockets/detail/net_posix.h"
#include "platform/sockets/detail/observer.h"
#include "platform/sockets/detail/resolver.h"
#include "platform/sockets/detail/winsock_calls.h"
#include "platform/sockets/detail/winsock_errors.h"
#include "platform/sockets/winsock.h"
#include "platform/windows/blocking_wait.h"

using platform::resolver::Family;
using platform::resolver::LookupAnswer;
using platform::resolver::LookupFailure;
using platform::sockets::Fail;

namespace {

constexpr short ADDRESS_LENGTH = 4;
constexpr int IPPROTO_TCP_NUMBER = 6;
constexpr int KNOWN_FLAGS = AI_CANONNAME | AI_NUMERICHOST;
constexpr unsigned long LARGEST_PORT = 0xFFFF;

// The entry gethostbyname answers: the library's own, valid until the next lookup.
struct HostEntry {
    std::string name;
    char address[ADDRESS_LENGTH] = {};
    char* addresses[2] = {address, nullptr};
    char* aliases[1] = {nullptr};
    hostent entry{};
};

HostEntry hostEntry;

// The entries of one getaddrinfo answer, kept by the library until freeaddrinfo.
struct AddressEntry {
    addrinfo info{};
    SOCKADDR_STORAGE address{};
};

struct AddressList {
    std::vector<AddressEntry> entries;
    std::string canonicalName;
};

std::unordered_map<const addrinfo*, std::unique_ptr<AddressList>>& answeredLists() {
    static std::unordered_map<const addrinfo*, std::unique_ptr<AddressList>> lists;
    return lists;
}

// Waits in the blocking hook for the lookup of a name; nothing when the wait was cancelled
// (the last error set).
std::optional<LookupAnswer> LookUp(const char* name, Family family) {
    if (auto* observer = platform::sockets::ObserverInUse()) observer->LookupStarted();
    platform::blocking::BlockingWait wait(0);
    auto lookup = platform::resolver::StartLookup(name, family, [&wait] { wait.finish(); });
    const bool answered = wait.run();
    // Whatever comes now is for nobody: the wait it would end is gone.
    lookup->abandon();
    if (!answered) return Fail(WSAEINTR), std::nullopt;
    return lookup->answer();
}

// The port a service text names: a decimal number of at most 16 bits.
bool ReadPort(const char* service, u_short* port) {
    *port = 0;
    if (service == nullptr) return true;
    unsigned long value = 0;
    const char* digit = service;
    for (; *digit >= '0' && *digit <= '9' && value <= LARGEST_PORT; ++digit) {
        value = value * 10 + static_cast<unsigned long>(*digit - '0');
    }
    if (digit == service || *digit != '\0' || value > LARGEST_PORT) return false;
    *port = htons(static_cast<u_short>(value));
    return true;
}

bool KnownFamily(int family) {
    return family == AF_UNSPEC || family == AF_INET || family == AF_INET6;
}

Family FamilyOf(int family) {
    return family == AF_INET ? Family::IPv4 : family == AF_INET6 ? Family::IPv6 : Family::Any;
}

void FillAddress(const platform::resolver::HostAddress& host, u_short port, AddressEntry& entry) {
    if (host.isIPv6) {
        sockaddr_in6 peer{};
        peer.sin6_family = AF_INET6;
        peer.sin6_port = port;
        std::memcpy(peer.sin6_addr.s6_addr, host.bytes.data(), sizeof peer.sin6_addr.s6_addr);
        peer.sin6_scope_id = host.scopeId;
        std::memcpy(&entry.address, &peer, sizeof peer);
        entry.info.ai_family = AF_INET6;
        entry.info.ai_addrlen = sizeof peer;
    } else {
        sockaddr_in peer{};
        peer.sin_family = AF_INET;
        peer.sin_port = port;
        std::memcpy(&peer.sin_addr, host.bytes.data(), sizeof peer.sin_addr);
        std::memcpy(&entry.address, &peer, sizeof peer);
        entry.info.ai_family = AF_INET;
        entry.info.ai_addrlen = sizeof peer;
    }
    entry.info.ai_socktype = SOCK_STREAM;
    entry.info.ai_protocol = IPPROTO_TCP_NUMBER;
    entry.info.ai_addr = reinterpret_cast<sockaddr*>(&entry.address);
}

// The answer's addresses as entries of the library's own, linked in their order.
addrinfo* Entries(const LookupAnswer& answer, u_short port, bool withName) {
    auto list = std::make_unique<AddressList>();
    list->entries.resize(answer.addresses.size());
    for (std::size_t i = 0; i < answer.addresses.size(); ++i) {
        FillAddress(answer.addresses[i], port, list->entries[i]);
        if (i > 0) list->entries[i - 1].info.ai_next = &list->entries[i].info;
    }
    if (withName) {
        list->canonicalName = answer.canonicalName;
        list->entries.front().info.ai_canonname = list->canonicalName.data();
    }
    addrinfo* first = &list->entries.front().info;
    answeredLists().emplace(first, std::move(list));
    return first;
}

int LookupFailed(int code) {
    Fail(code);
    return code;
}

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

    const std::optional<LookupAnswer> answer = LookUp(name, Family::IPv4);
    if (!answer) return nullptr;
    if (answer->failure != LookupFailure::None) {
        return Fail(platform::WinsockLookupErrorOf(answer->failure, answer->systemError)), nullptr;
    }
    hostEntry.name = answer->canonicalName;
    std::memcpy(hostEntry.address, answer->addresses.front().bytes.data(), ADDRESS_LENGTH);
    hostEntry.entry.h_name = hostEntry.name.data();
    hostEntry.entry.h_aliases = hostEntry.aliases;
    hostEntry.entry.h_addrtype = AF_INET;
    hostEntry.entry.h_length = ADDRESS_LENGTH;
    hostEntry.entry.h_addr_list = hostEntry.addresses;
    return &hostEntry.entry;
}

int getaddrinfo(const char* host, const char* service, const addrinfo* hints, addrinfo** result) {
    if (!platform::sockets::Started()) return LookupFailed(WSANOTINITIALISED);
    if (result == nullptr) return LookupFailed(WSAEFAULT);
    *result = nullptr;
    const addrinfo none{};
    const addrinfo& asked = hints != nullptr ? *hints : none;
    if ((asked.ai_flags & ~KNOWN_FLAGS) != 0) return LookupFailed(EAI_BADFLAGS);
    if (!KnownFamily(asked.ai_family)) return LookupFailed(EAI_FAMILY);
    if (asked.ai_socktype != 0 && asked.ai_socktype != SOCK_STREAM) {
        return LookupFailed(EAI_SOCKTYPE);
    }
    if (asked.ai_protocol != 0 && asked.ai_protocol != IPPROTO_TCP_NUMBER) {
        return LookupFailed(EAI_SOCKTYPE);
    }
    if (host == nullptr) return LookupFailed(EAI_NONAME);
    u_short port = 0;
    if (!ReadPort(service, &port)) return LookupFailed(EAI_SERVICE);

    LookupAnswer answer;
    if ((asked.ai_flags & AI_NUMERICHOST) != 0) {
        answer = platform::resolver::ReadAddress(host, FamilyOf(asked.ai_family));
    } else {
        if (platform::blocking::InProgress()) return LookupFailed(WSAEINPROGRESS);
        std::optional<LookupAnswer> found = LookUp(host, FamilyOf(asked.ai_family));
        if (!found) return WSAEINTR;
        answer = std::move(*found);
    }
    if (answer.failure != LookupFailure::None) {
        return LookupFailed(platform::WinsockLookupErrorOf(answer.failure, answer.systemError));
    }
    if (answer.canonicalName.empty()) answer.canonicalName = host;
    *result = Entries(answer, port, (asked.ai_flags & AI_CANONNAME) != 0);
    return 0;
}

void freeaddrinfo(addrinfo* first) {
    // Only the first entry of an answer frees it; any other pointer is none of the library's.
    answeredLists().erase(first);
}
