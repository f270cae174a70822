// Host name lookups on lookup threads kept for reuse; the answer travels back to the GUI thread
// as a queued call, so the waiting side needs no locks beyond the answer's own. Address texts
// are read at once.
#include "platform/sockets/detail/resolver.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/sockets/detail/lookup_workers.h"
#include "platform/sockets/seams.h"

namespace platform::resolver {
namespace {

// A plain pointer, so that a lookup still running at the process's exit reads no destroyed
// static.
constinit std::atomic<testing::LookupHook> lookupHook = nullptr;

// Codes without a case of their own, EAI_FAIL among them, become Fail. EAI_MEMORY counts as
// System, so LookUp has to supply an error number for it.
LookupFailure FailureOf(int code) {
    switch (code) {
        case EAI_NONAME:
            return LookupFailure::NoName;
        case EAI_AGAIN:
            return LookupFailure::TryAgain;
        case EAI_NODATA:
        case EAI_ADDRFAMILY:
            return LookupFailure::NoData;
        case EAI_SYSTEM:
        case EAI_MEMORY:
            return LookupFailure::System;
        default:
            return LookupFailure::Fail;
    }
}

int SystemFamily(Family family) {
    switch (family) {
        case Family::IPv4:
            return AF_INET;
        case Family::IPv6:
            return AF_INET6;
        case Family::Any:
            break;
    }
    return AF_UNSPEC;
}

// The system's lookup with flags of our own: never AI_ADDRCONFIG, which would hide the
// addresses of a family that only loopback has (::1 on a machine that is offline), and never
// the system's defaults, which hold it.
LookupAnswer LookUp(const std::string& name, Family family, int flags) {
    addrinfo hints{};
    hints.ai_family = SystemFamily(family);
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = flags;
    addrinfo* found = nullptr;
    LookupAnswer answer;
    const int code = ::getaddrinfo(name.c_str(), nullptr, &hints, &found);
    if (code != 0) {
        answer.failure = FailureOf(code);
        answer.systemError = code == EAI_MEMORY ? ENOMEM : code == EAI_SYSTEM ? errno : 0;
        return answer;
    }
    for (const addrinfo* each = found; each != nullptr; each = each->ai_next) {
        if (each->ai_addr == nullptr) continue;
        HostAddress address;
        if (each->ai_family == AF_INET) {
            const auto* peer = reinterpret_cast<const sockaddr_in*>(each->ai_addr);
            std::memcpy(address.bytes.data(), &peer->sin_addr, sizeof peer->sin_addr);
        } else if (each->ai_family == AF_INET6) {
            const auto* peer = reinterpret_cast<const sockaddr_in6*>(each->ai_addr);
            address.isIPv6 = true;
            std::memcpy(address.bytes.data(), &peer->sin6_addr, sizeof peer->sin6_addr);
            address.scopeId = peer->sin6_scope_id;
        } else {
            continue;
        }
        answer.addresses.push_back(address);
    }
    if (answer.addresses.empty()) {
        answer.failure = LookupFailure::NoData;
    } else if ((flags & AI_CANONNAME) != 0) {
        answer.canonicalName = found->ai_canonname != nullptr ? found->ai_canonname : name;
    }
    ::freeaddrinfo(found);
    return answer;
}

}  // namespace

LookupAnswer ReadAddress(const std::string& text, Family family) {
    LookupAnswer answer = LookUp(text, family, AI_NUMERICHOST);
    // Whatever the system says of a text that is no address, it is not one.
    if (answer.failure != LookupFailure::None) {
        answer.failure = LookupFailure::NoName;
        answer.systemError = 0;
    }
    return answer;
}

bool PendingLookup::finished() const {
    std::lock_guard lock(mutex_);
    return finished_;
}

LookupAnswer PendingLookup::answer() const {
    std::lock_guard lock(mutex_);
    return answer_;
}

void Keep(const std::shared_ptr<PendingLookup>& lookup, LookupAnswer answer) {
    std::lock_guard lock(lookup->mutex_);
    lookup->answer_ = std::move(answer);
    lookup->finished_ = true;
}

void Tell(const std::shared_ptr<PendingLookup>& lookup) {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) return;
    QMetaObject::invokeMethod(
        application,
        [lookup] {
            if (lookup->onAnswer_) lookup->onAnswer_();
        },
        Qt::QueuedConnection);
}

std::shared_ptr<PendingLookup> StartLookup(const std::string& name, Family family,
                                           std::function<void()> onAnswer) {
    auto lookup = std::make_shared<PendingLookup>();
    lookup->onAnswer_ = std::move(onAnswer);
    try {
        RunOnLookupThread(
            [lookup, name, family] {
                if (const testing::LookupHook hook = lookupHook.load()) hook(name.c_str());
                Keep(lookup, LookUp(name, family, AI_CANONNAME));
            },
            [lookup] { Tell(lookup); });
    } catch (const std::system_error& failure) {
        LookupAnswer answer;
        answer.failure = LookupFailure::System;
        answer.systemError = failure.code().value();
        Keep(lookup, answer);
        Tell(lookup);
    }
    return lookup;
}

}  // namespace platform::resolver

void platform::testing::SetLookupHook(LookupHook hook) {
    resolver::lookupHook.store(hook);
}
