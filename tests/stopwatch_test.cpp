/*
 * Checks elapsed-time readings against a scripted clock, so no test waits in real time. Begin sets
 * the time of day and starts recording service calls; a test then starts the stopwatch, lets
 * virtual time pass with DelayMs and takes a reading. Readings are compared byte for byte with the
 * same sum worked out by the reference arithmetic, and the recorded calls show how often the clock
 * was read. Begin must come first in each test, since it installs the device the later calls use.
 */
#include "stopwatch/stopwatch.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "harness.h"
#include "long_double.h"
#include "real48_reference.h"

namespace {

// Time of day in hundredths of a second since midnight: 12:00:01.50 gives 4320150.
constexpr int32_t Hundredths(int h, int m, int s, int c) {
  return ((h * 60 + m) * 60 + s) * 100 + c;
}

// The reading the stopwatch must give, formed with the exact-rounding reference in the same
// order of operations.
long double ReferenceSecondsOfDay(int32_t t) {
  // Splits t back into its fields: 4320150 gives 12 h, 0 min, 1 s and 50 hundredths. Each
  // operation below rounds by itself, so regrouping the sums could change the last bits and break
  // the byte comparisons.
  const long double h = t / 360000, m = t / 6000 % 60, s = t / 100 % 60, c = t % 100;
  const long double hourTerm = reference::Mul(h, 3600);
  const long double minuteTerm = reference::Mul(m, 60);
  const long double fractionTerm = reference::Div(c, 100);
  return reference::Add(hourTerm, reference::Add(minuteTerm, reference::Add(s, fractionTerm)));
}

// Each time of day is rounded before the subtraction. Subtracting the hundredths first would be
// more exact, but would not give the bytes expected here. The result is negative when midnight
// lies between the two.
long double ReferenceElapsed(int32_t start, int32_t now) {
  return reference::Sub(ReferenceSecondsOfDay(now), ReferenceSecondsOfDay(start));
}

// The log line expected for a clock read that returns t, with two digits to each field, as in
// "GetTimeOfDay 12:00:01.50".
std::string TimeText(int32_t t) {
  char text[32];
  std::snprintf(text, sizeof text, "GetTimeOfDay %02d:%02d:%02d.%02d", t / 360000, t / 6000 % 60,
                t / 100 % 60, t % 100);
  return text;
}

class StopwatchTest : public ::testing::Test {
 protected:
  // The log is attached last, so clock reads made during the setup are not recorded. Calls is not
  // emptied here: a test that begins twice keeps the earlier entries unless it clears them.
  void Begin(int32_t timeOfDay) {
    ScriptedOptions options;
    options.StartTimeOfDay = timeOfDay;
    InstallScriptedDevice(options);
    StartConsole();
    InitStopwatch();
    SetServiceLog([this](const std::string& call) { Calls.push_back(call); });
  }
  // The log callback holds a pointer to this fixture, so it must be detached before the fixture is
  // destroyed.
  void TearDown() override { SetServiceLog(nullptr); }
  int ClockReads() const {
    int n = 0;
    // rfind with position 0 matches only at the start of the text, so this counts the entries that
    // begin with the name, whatever time follows.
    for (const std::string& call : Calls) n += call.rfind("GetTimeOfDay", 0) == 0 ? 1 : 0;
    return n;
  }
  std::vector<std::string> Calls;
};

TEST_F(StopwatchTest, NotStartedReadsZeroWithoutTheClock) {
  Begin(Hundredths(9, 30, 0, 0));
  DelayMs(2000);
  // Comparing bytes demands the one exact zero pattern, not just a value that counts as zero.
  EXPECT_EQ(ElapsedSeconds().Bytes, Real48{}.Bytes);
  EXPECT_EQ(ClockReads(), 0);

  // Initialisation puts a started stopwatch back to not started.
  StartStopwatch();
  InitStopwatch();
  // Drops the clock read made by StartStopwatch, so that the count below covers only the reading.
  Calls.clear();
  EXPECT_EQ(ElapsedSeconds().Bytes, Real48{}.Bytes);
  EXPECT_EQ(ClockReads(), 0);
}

struct Reading {
  const char* What;
  int32_t Start;      // time of day at the start call
  uint16_t AfterMs;   // virtual time between the start call and the reading
  int32_t Read;       // the time of day that reading must see
  long double About;  // what the reading means
};

// Found by GoogleTest through overloading; without it a failing case would be printed as raw
// bytes.
void PrintTo(const Reading& r, std::ostream* out) {
  *out << r.What;
}

// The expected time of day drops part hundredths: 9 ms after 7:00:00.00 is still 7:00:00.00.
// Across midnight the reading is not wrapped: 0.20 less 86399.50 gives -86399.3.
const Reading Readings[] = {
    {"one and a half seconds", Hundredths(12, 0, 0, 0), 1500, Hundredths(12, 0, 1, 50), 1.5L},
    {"across the hour", Hundredths(12, 59, 59, 99), 50, Hundredths(13, 0, 0, 4), 0.05L},
    {"same hundredth", Hundredths(12, 34, 56, 78), 0, Hundredths(12, 34, 56, 78), 0.0L},
    {"same hundredth, a little later", Hundredths(7, 0, 0, 0), 9, Hundredths(7, 0, 0, 0), 0.0L},
    {"across midnight", Hundredths(23, 59, 59, 50), 700, Hundredths(0, 0, 0, 20), -86399.3L},
    {"uneven hundredths", Hundredths(10, 20, 30, 33), 31330, Hundredths(10, 21, 1, 66), 31.33L},
    // Summed left to right, these times of day round differently and the reading moves 2^-24.
    {"rounding order shows", Hundredths(14, 33, 59, 44), 12340, Hundredths(14, 34, 11, 78), 12.34L},
    {"late in the day", Hundredths(23, 59, 0, 1), 59980, Hundredths(23, 59, 59, 99), 59.98L},
};

class StopwatchReadingTest : public StopwatchTest, public ::testing::WithParamInterface<Reading> {};

TEST_P(StopwatchReadingTest, ReadsTheDifferenceOfTheTwoTimesOfDay) {
  const Reading& r = GetParam();
  Begin(r.Start);
  StartStopwatch();
  DelayMs(r.AfterMs);
  // Removes what the start and the delay logged, so that the comparison below sees the calls of
  // the reading alone.
  Calls.clear();
  const Real48 elapsed = ElapsedSeconds();

  ASSERT_EQ(Calls, std::vector<std::string>{TimeText(r.Read)}) << "one clock read per reading";
  const long double value = FromExtended(Real48ToExtended(elapsed));
  // A coarse check against the plain meaning, so that a mistake shared with the reference would
  // still show. The 1e-6 leaves room for rounding steps of 2^-24, about 6e-8; the byte comparison
  // after it leaves none.
  EXPECT_NEAR(static_cast<double>(value), static_cast<double>(r.About), 1e-6);
  EXPECT_EQ(elapsed.Bytes, reference::Encode(ReferenceElapsed(r.Start, r.Read)));
}

// GoogleTest accepts only letters, digits and underscores in these names, and they must be unique,
// so two descriptions may not differ in spaces or punctuation alone.
std::string ReadingName(const ::testing::TestParamInfo<Reading>& param) {
  std::string name;
  for (const char* p = param.param.What; *p != 0; ++p) {
    if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Table, StopwatchReadingTest, ::testing::ValuesIn(Readings), ReadingName);

TEST_F(StopwatchTest, ExactValuesOfTheEdgeReadings) {
  Begin(Hundredths(12, 0, 0, 0));
  StartStopwatch();
  DelayMs(1500);
  EXPECT_EQ(FromExtended(Real48ToExtended(ElapsedSeconds())), 1.5L);  // every step exact

  // 13:00:00.04 less 12:59:59.99: the start's seconds of day carry a 2^-24 ulp, so the reading is
  // 838861 * 2^-24, not the 6-byte real nearest to 0.05 (worked out separately in exact fractions).
  Begin(Hundredths(12, 59, 59, 99));
  StartStopwatch();
  DelayMs(50);
  const Real48 acrossTheHour = ElapsedSeconds();
  EXPECT_EQ(FromExtended(Real48ToExtended(acrossTheHour)), std::ldexp(838861.0L, -24));
  EXPECT_EQ(acrossTheHour.Bytes, (std::array<uint8_t, 6>{0x7C, 0x00, 0x00, 0xD0, 0xCC, 0x4C}));

  // Across midnight the result is -86399.3; the top bit of the last byte, 0xA8, is the sign.
  Begin(Hundredths(23, 59, 59, 50));
  StartStopwatch();
  DelayMs(700);
  EXPECT_EQ(ElapsedSeconds().Bytes, (std::array<uint8_t, 6>{0x91, 0x66, 0x66, 0xA6, 0xBF, 0xA8}));
}

TEST_F(StopwatchTest, StartingAgainCountsFromTheNewStart) {
  Begin(Hundredths(12, 0, 0, 0));
  StartStopwatch();
  DelayMs(3000);
  EXPECT_EQ(FromExtended(Real48ToExtended(ElapsedSeconds())), 3.0L);
  StartStopwatch();
  DelayMs(1250);
  // 1.25, not 4.25: the second start replaces the first instead of adding to it.
  EXPECT_EQ(FromExtended(Real48ToExtended(ElapsedSeconds())), 1.25L);
  DelayMs(750);
  EXPECT_EQ(FromExtended(Real48ToExtended(ElapsedSeconds())),
            2.0L);  // the start stays until the next start
}

TEST_F(StopwatchTest, StartReadsTheClockOnce) {
  Begin(Hundredths(8, 15, 42, 7));
  StartStopwatch();
  EXPECT_EQ(Calls, std::vector<std::string>{TimeText(Hundredths(8, 15, 42, 7))});
}

}  // namespace
