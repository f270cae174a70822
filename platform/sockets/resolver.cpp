// Host name lookups on a thread of their own; the answer travels back to the GUI thread as a
// queued call, so the waiting side needs no locks beyond the answer's own.
#include "platform/sockets/detail/resolver.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <cerrno>
#include <system_error>
#include <thread>

namespace platform::resolver {
namespace {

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

LookupAnswer LookUp(const std::string& name) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* found = nullptr;
    LookupAnswer answer;
    const int code = ::getaddrinfo(name.c_str(), nullptr, &hints, &found);
    if (code != 0) {
        answer.failure = FailureOf(code);
        // errno means something only with EAI_SYSTEM and is read before another call can change
        // it; EAI_NONAME, for one, leaves 0 here.
        answer.systemError = code == EAI_MEMORY ? ENOMEM : code == EAI_SYSTEM ? errno : 0;
        return answer;
    }
    for (const addrinfo* each = found; each != nullptr; each = each->ai_next) {
        if (each->ai_family != AF_INET || each->ai_addr == nullptr) continue;
        answer.address = reinterpret_cast<const sockaddr_in*>(each->ai_addr)->sin_addr.s_addr;
        // getaddrinfo puts the canonical name on the first entry only, so it is read from found
        // even when the address comes from a later one.
        answer.canonicalName = found->ai_canonname != nullptr ? found->ai_canonname : name;
        ::freeaddrinfo(found);
        return answer;
    }
    ::freeaddrinfo(found);
    answer.failure = LookupFailure::NoData;
    return answer;
}

}  // namespace

bool PendingLookup::finished() const {
    std::lock_guard lock(mutex_);
    return finished_;
}

LookupAnswer PendingLookup::answer() const {
    std::lock_guard lock(mutex_);
    return answer_;
}

void Deliver(const std::shared_ptr<PendingLookup>& lookup, LookupAnswer answer) {
    {
        // Answer and flag change under one lock, so a caller that sees finished() true then reads
        // the whole answer.
        std::lock_guard lock(lookup->mutex_);
        lookup->answer_ = std::move(answer);
        lookup->finished_ = true;
    }
    QCoreApplication* application = QCoreApplication::instance();
    // Without an application the callback never runs, but the stored answer can still be read.
    if (application == nullptr) return;
    QMetaObject::invokeMethod(
        application,
        [lookup] {
            // Tested when the queued call runs, not when it is posted, so abandon() still works in
            // between.
            if (lookup->onAnswer_) lookup->onAnswer_();
        },
        Qt::QueuedConnection);
}

std::shared_ptr<PendingLookup> StartLookup(const std::string& name,
                                           std::function<void()> onAnswer) {
    auto lookup = std::make_shared<PendingLookup>();
    lookup->onAnswer_ = std::move(onAnswer);
    try {
        // The detached thread may outlive this call and its caller, so it holds its own copy of
        // the name and a share of the lookup.
        std::thread([lookup, name] { Deliver(lookup, LookUp(name)); }).detach();
    } catch (const std::system_error& failure) {
        LookupAnswer answer;
        answer.failure = LookupFailure::System;
        answer.systemError = failure.code().value();
        // Even here the callback is queued, so it cannot run before the caller has the returned
        // lookup.
        Deliver(lookup, answer);
    }
    return lookup;
}

}  // namespace platform::resolver
