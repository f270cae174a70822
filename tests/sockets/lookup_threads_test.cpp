// Host name lookups on threads kept for reuse: one lookup after another runs on the same
// thread, a lookup that hangs holds back no other, and the answers stay right on a thread that
// is reused. A hook of the resolver sees which thread runs each lookup and holds one back.
#include <unistd.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/sockets/detail/resolver.h"
#include "platform/sockets/seams.h"
#include "platform/windows/testing/hooks.h"
#include "socket_fixture.h"

namespace {

using platform::resolver::Family;
using platform::resolver::LookupAnswer;
using platform::resolver::LookupFailure;
using platform::resolver::PendingLookup;
using platform::testing::ProcessMessagesUntil;

// The name the hook holds back while told to.
constexpr const char* HELD = "held.test";
constexpr int WAIT_MS = 10000;

struct LookupRun {
    std::string name;
    pid_t thread;
    bool reused;  // the thread had run a lookup before, in this test or an earlier one
};

// What the hook saw, shared with the lookup threads.
struct HookState {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<LookupRun> runs;
    std::set<pid_t> lookupThreads;  // every thread that ever ran a lookup
    bool holding = false;
};

HookState hook;

void SeeLookup(const char* name) {
    std::unique_lock lock(hook.mutex);
    const pid_t thread = ::gettid();
    hook.runs.push_back({name, thread, !hook.lookupThreads.insert(thread).second});
    hook.changed.notify_all();
    if (std::string(name) == HELD) hook.changed.wait(lock, [] { return !hook.holding; });
}

class LookupThreads : public ::testing::Test {
   protected:
    void SetUp() override {
        {
            std::lock_guard lock(hook.mutex);
            hook.runs.clear();
            hook.holding = false;
        }
        platform::testing::SetLookupHook(SeeLookup);
    }

    // Lets a held lookup go and waits until every lookup has its answer, so that no thread is
    // still in the hook when the test ends.
    void TearDown() override {
        {
            std::lock_guard lock(hook.mutex);
            hook.holding = false;
        }
        hook.changed.notify_all();
        for (const Started& each : started_) {
            EXPECT_TRUE(ProcessMessagesUntil([&] { return each.lookup->finished(); }, WAIT_MS))
                << "a lookup never finished";
        }
        platform::testing::SetLookupHook(nullptr);
    }

    std::shared_ptr<PendingLookup> Start(const std::string& name, Family family) {
        auto answered = std::make_shared<bool>(false);
        auto lookup =
            platform::resolver::StartLookup(name, family, [answered] { *answered = true; });
        started_.push_back({lookup, answered});
        return lookup;
    }

    bool Answered(const std::shared_ptr<PendingLookup>& lookup) const {
        for (const Started& each : started_) {
            if (each.lookup == lookup) return *each.answered;
        }
        return false;
    }

    // Looks the name up and waits for its answer on the GUI thread.
    LookupAnswer AnswerOf(const std::string& name, Family family = Family::Any) {
        const auto lookup = Start(name, family);
        EXPECT_TRUE(ProcessMessagesUntil([&] { return Answered(lookup); }, WAIT_MS))
            << name << " was not answered";
        return lookup->answer();
    }

    static std::vector<LookupRun> Runs() {
        std::lock_guard lock(hook.mutex);
        return hook.runs;
    }

   private:
    struct Started {
        std::shared_ptr<PendingLookup> lookup;
        std::shared_ptr<bool> answered;
    };
    std::vector<Started> started_;
};

TEST_F(LookupThreads, OneAfterAnotherRunOnTheSameThread) {
    EXPECT_EQ(AnswerOf("localhost").failure, LookupFailure::None);
    EXPECT_EQ(AnswerOf("localhost").failure, LookupFailure::None);
    const std::vector<LookupRun> runs = Runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_NE(runs[0].thread, ::gettid()) << "a lookup ran on the GUI thread";
    EXPECT_TRUE(runs[1].reused) << "the second lookup started a thread of its own";
}

TEST_F(LookupThreads, OneThatHangsHoldsBackNoOther) {
    {
        std::lock_guard lock(hook.mutex);
        hook.holding = true;
    }
    const auto held = Start(HELD, Family::Any);
    {
        std::unique_lock lock(hook.mutex);
        ASSERT_TRUE(hook.changed.wait_for(lock, std::chrono::milliseconds(WAIT_MS), [] {
            return !hook.runs.empty();
        })) << "the held lookup never started";
    }
    const LookupAnswer answer = AnswerOf("localhost", Family::IPv4);
    ASSERT_EQ(answer.failure, LookupFailure::None);
    ASSERT_FALSE(answer.addresses.empty());
    EXPECT_EQ(sockettest::AddressText(false, answer.addresses[0].bytes.data()), "127.0.0.1");
    EXPECT_FALSE(held->finished()) << "the held lookup was let go before the other answered";
    const std::vector<LookupRun> runs = Runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_NE(runs[1].thread, runs[0].thread)
        << "the second lookup waited for the held one's thread";
    held->abandon();  // as Stop leaves it
}

struct AnswerCase {
    const char* name;
    const char* host;
    Family family;
    LookupFailure failure;
    const char* firstAddress;  // of the answer's family, or empty
    bool isIPv6;
};

std::ostream& operator<<(std::ostream& out, const AnswerCase& row) {
    return out << row.name;
}

class ReusedLookupThreads : public LookupThreads,
                            public ::testing::WithParamInterface<AnswerCase> {};

// Each lookup twice: the second on a thread that an earlier lookup left waiting.
TEST_P(ReusedLookupThreads, AnswerAsAFreshOne) {
    const AnswerCase& row = GetParam();
    for (const char* which : {"first", "second"}) {
        const LookupAnswer answer = AnswerOf(row.host, row.family);
        EXPECT_EQ(answer.failure, row.failure) << which;
        if (row.failure != LookupFailure::None) {
            EXPECT_TRUE(answer.addresses.empty()) << which;
            continue;
        }
        ASSERT_FALSE(answer.addresses.empty()) << which;
        EXPECT_EQ(answer.addresses[0].isIPv6, row.isIPv6) << which;
        EXPECT_EQ(sockettest::AddressText(row.isIPv6, answer.addresses[0].bytes.data()),
                  row.firstAddress)
            << which;
        EXPECT_EQ(answer.canonicalName, row.host) << which;
    }
    const std::vector<LookupRun> runs = Runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_TRUE(runs[1].reused) << "the second lookup started a thread of its own";
}

INSTANTIATE_TEST_SUITE_P(Table, ReusedLookupThreads,
                         ::testing::Values(AnswerCase{"LocalhostIPv4", "localhost", Family::IPv4,
                                                      LookupFailure::None, "127.0.0.1", false},
                                           AnswerCase{"AddressTextAsItself", "::1", Family::Any,
                                                      LookupFailure::None, "::1", true},
                                           AnswerCase{"UnknownName", "no..such.host", Family::Any,
                                                      LookupFailure::NoName, "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
