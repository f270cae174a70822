// A long run through the real dialog: a few thousand probes of Tovo (refused and accepted),
// Time, Finger and a server that never stops sending, ticks driven by the test. Descriptors,
// threads and the memory in use are the same at the end as after the first round.
#include <malloc.h>

#include <cstddef>
#include <filesystem>
#include <iterator>
#include <memory>

#include "platform/dialogs/dialog_calls.h"
#include "platform/system/seams.h"
#include "support/descriptors.h"
#include "torvin_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
// The address checker's own count; its header does not come with every compiler.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace apptest {
namespace {

using testsupport::Behaviour;
using testsupport::LoopbackServer;

int ThreadCount() {
    const std::filesystem::directory_iterator tasks("/proc/self/task");
    return static_cast<int>(std::distance(begin(tasks), end(tasks)));
}

// Bytes the program holds from the allocator, as the allocator in use counts them.
long long HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
    return static_cast<long long>(mallinfo2().uordblks);
#endif
}

struct Usage {
    int descriptors;
    int threads;
    long long heap;
};

class LongRun : public TorvinTest {
   protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TorvinTest::SetUp());
        platform::testing::SetClockRecorder([](std::int64_t) { return 0; });
        time = std::make_unique<LoopbackServer>(testsupport::TIME_PORT,
                                                Behaviour::TimeReply(3060000000u));
        finger = std::make_unique<LoopbackServer>(
            testsupport::FINGER_PORT, Behaviour::ReadLineThenAnswer("Login: wendle\r\n"));
        endless = std::make_unique<LoopbackServer>(testsupport::QUOTE_PORT, Behaviour::Endless());
        for (const LoopbackServer* server : {time.get(), finger.get(), endless.get()})
            ASSERT_TRUE(server->listening()) << server->error();
        Open();
        SetText(IDC_HOST, "127.0.0.1");
        SetText(IDC_INTERVAL, "1");
    }
    void TearDown() override {
        platform::testing::SetClockRecorder(nullptr);
        TorvinTest::TearDown();
    }

    // `count` probes of one service, each tick once the reply of the one before is handled.
    void Probe(int button, const WORD* pending, int count) {
        Select(button);
        GoByHand();  // its first tick sends the first probe
        for (int probe = 1; probe <= count; ++probe) {
            if (pending != nullptr) {
                ASSERT_TRUE(platform::testing::ProcessMessagesUntil([&] { return *pending == 0; }))
                    << "probe " << probe << " of service " << button << " got no reply";
            }
            if (probe < count) ProbeTick();
        }
        Command(IDC_STOP);
    }

    // Tovo against a port where nothing listens: each probe is refused and ends the cycle.
    void ProbeRefused(int count) {
        Select(IDC_TOVO);
        for (int probe = 0; probe < count; ++probe) GoByHand();
    }

    // Refused probes are fewer: each ends its cycle, and each Go saves the settings.
    void Round(int scale) {
        ProbeRefused(scale / 4);
        {
            LoopbackServer tovo(testsupport::TOVO_PORT, Behaviour::CloseAtOnce());
            ASSERT_TRUE(tovo.listening()) << tovo.error();
            ASSERT_NO_FATAL_FAILURE(Probe(IDC_TOVO, nullptr, 5 * scale));
            ASSERT_TRUE(tovo.waitForFinished(5 * scale));
        }
        ASSERT_NO_FATAL_FAILURE(Probe(IDC_TIME, &timePending, 3 * scale));
        ASSERT_NO_FATAL_FAILURE(Probe(IDC_FINGER, &fingerPending, 3 * scale));
        ASSERT_NO_FATAL_FAILURE(Probe(IDC_QUOTE, &quotePending, 2 * scale));
        // Every connection has ended on the servers' side too before anything is counted.
        for (const LoopbackServer* server : {time.get(), finger.get(), endless.get()})
            ASSERT_TRUE(server->waitForFinished(server->acceptedCount()));
        platform::testing::ProcessMessages(200);
    }

    static Usage Now() { return {testsupport::OpenDescriptorCount(), ThreadCount(), HeapInUse()}; }

    std::unique_ptr<LoopbackServer> time;
    std::unique_ptr<LoopbackServer> finger;
    std::unique_ptr<LoopbackServer> endless;
};

TEST_F(LongRun, ThousandsOfProbesLeaveDescriptorsThreadsAndMemoryFlat) {
    // The first round lets every cache of the window system and the library fill.
    ASSERT_NO_FATAL_FAILURE(Round(8));
    const Usage before = Now();
    ASSERT_NO_FATAL_FAILURE(Round(200));  // 2,650 probes
    const Usage after = Now();

    EXPECT_EQ(after.descriptors, before.descriptors);
    EXPECT_EQ(after.threads, before.threads);
    // A leak of even a hundred bytes a probe would show; allocators keep some slack of their own.
    constexpr long long SLACK = 192 * 1024;
    EXPECT_LT(after.heap - before.heap, SLACK)
        << "the memory in use grew from " << before.heap << " to " << after.heap;
    EXPECT_EQ(Text(IDC_SENT), "400") << "the last cycle's probes all went out";
}

}  // namespace
}  // namespace apptest
