// The one-second tick: when probes go out, the time on line and the online charge.
#include "platform/dialogs/dialog_calls.h"
#include "platform/system/testing/hooks.h"
#include "torvin_fixture.h"

namespace apptest {
namespace {

struct DueCase {
    const char* name;
    // Goes into the field before Go is pressed, since the first tick already runs inside GoByHand.
    const char* interval;  // the Interval field as typed
    // Counts the first tick too: GoByHand makes that one and the loop in the test makes the rest,
    // from 2 up to this number.
    int ticks;
    std::vector<int> probeSeconds;  // the values of secondsOnLine at which a probe goes out
};

void PrintTo(const DueCase& row, std::ostream* out) {
    *out << row.name;
}

class DueTest : public TorvinTest, public ::testing::WithParamInterface<DueCase> {};

TEST_P(DueTest, ProbesGoOutOnTheFirstTickAndAtMultiplesOfTheInterval) {
    ASSERT_NO_FATAL_FAILURE(OpenWithTovoListener());
    SetText(IDC_INTERVAL, GetParam().interval);

    std::vector<int> probeSeconds;
    GoByHand();  // the first tick
    // Go sets sentCount back to 0, so a 1 here means that the first tick itself sent a probe.
    if (sentCount == 1) probeSeconds.push_back(1);
    for (int second = 2; second <= GetParam().ticks; ++second) {
        // Each tick adds one second, so the loop's number equals secondsOnLine, and a change in
        // sentCount marks that second as one with a probe.
        const std::int32_t before = sentCount;
        ProbeTick();
        if (sentCount != before) probeSeconds.push_back(second);
    }
    EXPECT_EQ(probeSeconds, GetParam().probeSeconds);
    // A failed connection beeps and stops the cycle. With no beep, a second without a probe is
    // down to the interval and not to a failure.
    EXPECT_EQ(platform::testing::BeepCount(), 0) << "no probe may fail";
}

// With "60" the probes go out at second 1, then at 60, 120 and 180; tick 181 shows that none
// follows straight after. "-5" divides the same seconds as 5, and " 3s" reads as 3. "0" and "x"
// both read as 0, which leaves just the first probe.
INSTANTIATE_TEST_SUITE_P(Intervals, DueTest,
                         ::testing::Values(DueCase{"Sixty", "60", 181, {1, 60, 120, 180}},
                                           DueCase{"One", "1", 5, {1, 2, 3, 4, 5}},
                                           DueCase{"AnHour", "3600", 3601, {1, 3600}},
                                           DueCase{"ZeroProbesOnceOnly", "0", 20, {1}},
                                           DueCase{"NoNumberProbesOnceOnly", "x", 5, {1}},
                                           DueCase{"NegativeCountsItsSize", "-5", 12, {1, 5, 10}},
                                           DueCase{"BlankDigitsLetter", " 3s", 7, {1, 3, 6}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct DisplayCase {
    const char* name;
    const char* rate;  // the hourly rate field as typed
    std::int32_t seconds;
    const char* timeOnLine;
    const char* charge;
};

void PrintTo(const DisplayCase& row, std::ostream* out) {
    *out << row.name;
}

class DisplayTest : public TorvinTest, public ::testing::WithParamInterface<DisplayCase> {};

TEST_P(DisplayTest, TimeOnLineAndChargeFollowTheSecondsCounted) {
    Open();
    SetText(IDC_RATE, GetParam().rate);
    // No service selected: the ticks count and show, and send nothing.
    SendDlgItemMessage(dialog, IDC_TOVO, BM_SETCHECK, BST_UNCHECKED, 0);
    GoByHand();
    // One second short, because ProbeTick adds a second before it shows the time. For 3725 the
    // counter is set to 3724, and the tick makes it 3725, shown as 01:02:05.
    secondsOnLine = GetParam().seconds - 1;
    ProbeTick();
    EXPECT_EQ(Text(IDC_TIME_ON_LINE), GetParam().timeOnLine);
    EXPECT_EQ(Text(IDC_CHARGE), GetParam().charge);
    EXPECT_EQ(sentCount, 0);
}

// The charge is the hourly rate times the seconds over 3600: 3.60 * 100 / 3600 gives $0.10. Hours
// are not cut at two digits, so 360000 seconds show as 100:00:00. The charge for "9e99" is about
// the largest float, 3.4028e38, divided by 3600.
INSTANTIATE_TEST_SUITE_P(
    Displays, DisplayTest,
    ::testing::Values(DisplayCase{"FirstSecond", "0", 1, "00:00:01", "$0.00"},
                      DisplayCase{"HoursMinutesSeconds", "0", 3725, "01:02:05", "$0.00"},
                      DisplayCase{"SixteenBitsFull", "0", 32767, "09:06:07", "$0.00"},
                      DisplayCase{"PastSixteenBits", "0", 32768, "09:06:08", "$0.00"},
                      DisplayCase{"AHundredHours", "0", 360000, "100:00:00", "$0.00"},
                      DisplayCase{"RateOverAHundredSeconds", "3.60", 100, "00:01:40", "$0.10"},
                      DisplayCase{"TwelveAnHourForAnHour", "12", 3600, "01:00:00", "$12.00"},
                      DisplayCase{"RateThatIsNoNumber", "abc", 3600, "01:00:00", "$0.00"},
                      DisplayCase{"NegativeRateChargesNothing", "-5", 3600, "01:00:00", "$0.00"},
                      DisplayCase{"RateWithExponent", "1.2e1", 3600, "01:00:00", "$12.00"},
                      DisplayCase{"BigChargeShownInFull", "12345", 3600, "01:00:00", "$12345.00"},
                      DisplayCase{"HugeRateStaysFinite", "9e99", 1, "00:00:01",
                                  "$94522872085553953757753833351544832.00"}),
    [](const auto& info) { return std::string(info.param.name); });

struct NumberCase {
    const char* text;
    short value;
};

TEST(ReadNumber, ReadsAsTheProgramReadsTypedNumbers) {
    // Reading stops at the first character that does not fit, so "- 3" gives 0. Larger numbers
    // keep their low sixteen bits as a signed value: 32768 becomes -32768, and 70000 - 65536
    // leaves 4464. The twenty nines give -1, which is sixteen bits all set.
    const NumberCase cases[] = {{"60", 60},   {" 30x", 30},     {"\t-5", -5},
                                {"+7", 7},    {"", 0},          {"abc", 0},
                                {"- 3", 0},   {"32767", 32767}, {"32768", -32768},
                                {"65536", 0}, {"70000", 4464},  {"99999999999999999999", -1}};
    for (const NumberCase& c : cases)
        EXPECT_EQ(ReadNumber(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
}  // namespace apptest
