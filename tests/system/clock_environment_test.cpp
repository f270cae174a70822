// The clock seam and the program's own environment.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "platform/system/clock.h"
#include "platform/system/environment.h"
#include "platform/system/seams.h"
#include "support/namespaces.h"

namespace {

// Exercises setting the computer's clock and changing the process's environment through the
// platform's own calls. With a recorder installed, both clock calls hand it their instant and
// return its answer; without one they go on to the system, so that test runs only in a private
// user namespace. The recorder and the environment variables outlast a single call, so tests clear
// the recorder and use variable names of their own.
class ClockSeam : public ::testing::Test {
   protected:
    // The recorder holds a reference to a vector local to the test body, which is gone by now, so
    // it must not stay installed.
    void TearDown() override { platform::testing::SetClockRecorder(nullptr); }
};

TEST_F(ClockSeam, RecorderIsGivenTheInstantAndItsAnswerIsTheAnswer) {
    std::vector<std::int64_t> instants;
    platform::testing::SetClockRecorder([&](std::int64_t instant) {
        instants.push_back(instant);
        // The instant is pushed first, so the size is 1 on the first call, which gets 0; the
        // second and third get EPERM.
        return instants.size() == 1 ? 0 : EPERM;
    });
    // 3'900'000'000 is beyond a signed 32-bit integer and -1 needs a sign, so narrowing or an
    // unsigned type would show in the recorded instants.
    EXPECT_EQ(SetComputerClock(3'900'000'000LL, 0, 0), 0);
    EXPECT_EQ(SetComputerClock(-1, 0, 0), EPERM);
    EXPECT_EQ(SetClockDirectly(42), EPERM) << "the plain call is under the seam too";
    EXPECT_EQ(instants, (std::vector<std::int64_t>{3'900'000'000LL, -1, 42}));
}

TEST_F(ClockSeam, WithoutRecorderTheNamespaceRefusesTheClock) {
    if (!testsupport::InPrivateUserNamespace()) {
        GTEST_SKIP() << "not inside a private user namespace; the real clock is not touched";
    }
    // The namespace's buses lead nowhere, so there is no time service to ask either. The
    // second call finds the system's refusal already known and must answer the same.
    for (int call = 1; call <= 2; ++call) {
        const int answer = SetComputerClock(1'000'000'000LL + call, 0, 0);
        EXPECT_EQ(answer, TIME_SERVICE_ABSENT) << "call " << call;
        EXPECT_STREQ(ClockErrorText(answer),
                     "Operation not permitted (no time service on the system bus)")
            << "call " << call;
    }
    EXPECT_EQ(SetClockDirectly(1'000'000'000LL), EPERM) << "the plain call asks no service";
}

TEST(Environment, PutGetAndRemove) {
    EXPECT_EQ(PutEnvironment("WENDLE_TEST_TZ=PST8PDT"), 0);
    ASSERT_NE(GetEnvironment("WENDLE_TEST_TZ"), nullptr);
    EXPECT_STREQ(GetEnvironment("WENDLE_TEST_TZ"), "PST8PDT");
    // The entry splits at its first '=', leaving "EST5=x" as the value.
    EXPECT_EQ(PutEnvironment("WENDLE_TEST_TZ=EST5=x"), 0) << "a value may hold '='";
    EXPECT_STREQ(GetEnvironment("WENDLE_TEST_TZ"), "EST5=x");
    // An empty value still leaves the variable set: the lookup gives "", and nullptr only after
    // removal.
    EXPECT_EQ(PutEnvironment("WENDLE_TEST_TZ="), 0);
    EXPECT_STREQ(GetEnvironment("WENDLE_TEST_TZ"), "");
    RemoveEnvironment("WENDLE_TEST_TZ");
    EXPECT_EQ(GetEnvironment("WENDLE_TEST_TZ"), nullptr);
}

TEST(Environment, MalformedEntriesChangeNothing) {
    ASSERT_EQ(PutEnvironment("WENDLE_TEST_KEEP=kept"), 0);
    EXPECT_NE(PutEnvironment("WENDLE_TEST_KEEP"), 0) << "no '='";
    EXPECT_NE(PutEnvironment("=kept"), 0) << "no name";
    EXPECT_NE(PutEnvironment(nullptr), 0);
    // The whole text is taken as a name, not cut at '=', so the variable survives.
    RemoveEnvironment("WENDLE_TEST_KEEP=kept");
    RemoveEnvironment(nullptr);
    EXPECT_STREQ(GetEnvironment("WENDLE_TEST_KEEP"), "kept");
    EXPECT_EQ(GetEnvironment(nullptr), nullptr);
}

}  // namespace
