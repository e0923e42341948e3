#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "long_double.h"
#include "visual/visual.h"
#include "visual_fixture.h"

namespace {

struct Call {
  std::string Text;
  int64_t AtMs;  // virtual time when it was made
};

// Runs Visualise on a fresh graphics screen, logging the clock and delay calls it makes.
class TraceTest : public ::testing::Test {
 protected:
  ScriptedDevice& Open(ScriptedOptions options = {}) {
    ScriptedDevice& device = OpenGraphicsScreen(options);
    Device = &device;
    return device;
  }
  void Run(Matrix m) {
    SetServiceLog([this](const std::string& call) {
      Calls.push_back({call, Device->VirtualMs()});
    });
    Visualise(m);
    SetServiceLog(nullptr);
  }
  std::vector<Call> Delays() const {
    std::vector<Call> delays;
    for (const Call& call : Calls)
      if (call.Text.rfind("DelayMs ", 0) == 0) delays.push_back(call);
    return delays;
  }
  static int64_t Ms(const Call& delay) { return std::stoll(delay.Text.substr(8)); }

  ScriptedDevice* Device = nullptr;
  std::vector<Call> Calls;
};

const Matrix Identity{{{1, 0}, {0, 1}}};

TEST_F(TraceTest, PacesEverySixthStepToTheTenSecondSchedule) {
  ScriptedDevice& device = Open();
  device.AddText("z");
  Run(Identity);

  const auto delays = Delays();
  ASSERT_EQ(delays.size(), 105u);
  EXPECT_EQ(delays[0].Text, "DelayMs 1000");
  EXPECT_EQ(delays[0].AtMs, 0);
  const int64_t start = 1000;  // the stopwatch starts after the pause
  for (std::size_t i = 1; i < delays.size(); ++i) {
    // The check at count 6i sleeps until count * 10 / 628 seconds after the start; the clock's
    // hundredths make it wake up to 10 ms late, never early.
    const long double target = static_cast<long double>(6 * i) * 10000 / 628;
    const int64_t wake = delays[i].AtMs + Ms(delays[i]) - start;
    EXPECT_GE(wake, target - 1) << "check " << i;
    EXPECT_LE(wake, target + 10) << "check " << i;
  }
  // One reading at the start and one per check, each just before its delay.
  std::size_t readings = 0;
  for (std::size_t i = 0; i < Calls.size(); ++i) {
    if (Calls[i].Text.rfind("GetTimeOfDay", 0) != 0) continue;
    ++readings;
    if (readings > 1) {
      ASSERT_LT(i + 1, Calls.size());
      EXPECT_EQ(Calls[i + 1].Text.rfind("DelayMs", 0), 0u);
    }
  }
  EXPECT_EQ(readings, 105u);
  EXPECT_GE(device.VirtualMs(), 10900);
  EXPECT_LE(device.VirtualMs(), 11000);
  EXPECT_TRUE(device.ScriptDone());
}

TEST_F(TraceTest, TracesSixHundredTwentyNinePointsFromZeroToSixPointTwoEight) {
  // The image (9 cos t, 200 sin t) climbs steeply through (9, 0), so the last angles each light a
  // pixel of their own at column 607: 6.27 row 303, 6.28 row 255, and 6.29 would be row 207.
  ScriptedDevice& device = Open();
  device.AddText("z");
  Run(Matrix{{{9, 0}, {0, 200}}});
  EXPECT_NE(PixelAt(607, 303), 0);
  EXPECT_NE(PixelAt(607, 255), 0);
  EXPECT_EQ(PixelAt(607, 207), 0);
  EXPECT_NE(PixelAt(607, 240), 0);  // t = 0, also the tip of col1
  // The unit circle, 64 by 48 pixels: its right, top, left and bottom.
  for (auto [x, y] : {std::pair{351, 240}, {320, 216}, {288, 240}, {320, 263}})
    EXPECT_NE(PixelAt(x, y), 0) << x << "," << y;
}

TEST_F(TraceTest, KeyWaitingAfterTheSceneSkipsThePauseAndAllPacing) {
  ScriptedDevice& device = Open();
  device.AddText("k", 0);
  device.AddText("z");
  Run(Identity);
  EXPECT_TRUE(Delays().empty());
  EXPECT_EQ(device.VirtualMs(), 0);
  EXPECT_TRUE(device.ScriptDone());
  EXPECT_FALSE(KeyWaiting());  // both keys were taken
}

TEST_F(TraceTest, KeyTypedDuringThePauseLetsItRunButCancelsThePacing) {
  ScriptedDevice& device = Open();
  device.AddText("k", 500);
  device.AddText("z");
  Run(Identity);
  const auto delays = Delays();
  ASSERT_EQ(delays.size(), 1u);
  EXPECT_EQ(delays[0].Text, "DelayMs 1000");
  EXPECT_EQ(device.VirtualMs(), 1000);
  EXPECT_TRUE(device.ScriptDone());
}

TEST_F(TraceTest, KeyTypedDuringTheTraceHurriesTheRest) {
  ScriptedDevice& device = Open();
  device.AddText("k", 5000);
  device.AddText("z");
  Run(Identity);
  const auto delays = Delays();
  ASSERT_GE(delays.size(), 2u);
  const Call& last = delays.back();
  EXPECT_LT(last.AtMs, 5000);
  EXPECT_GE(last.AtMs + Ms(last), 5000);  // the key arrived during the last sleep
  EXPECT_EQ(device.VirtualMs(), last.AtMs + Ms(last));
  EXPECT_EQ(Calls.back().Text, last.Text);  // no clock reading after it either
  EXPECT_TRUE(device.ScriptDone());
  EXPECT_FALSE(KeyWaiting());
}

TEST_F(TraceTest, TraceStartedBeforeMidnightStillTakesTenSeconds) {
  ScriptedOptions options;
  options.StartTimeOfDay = (23 * 3600 + 59 * 60 + 55) * 100;  // midnight comes 4 s into the trace
  ScriptedDevice& device = Open(options);
  device.AddText("z");
  Run(Identity);
  const auto delays = Delays();
  ASSERT_EQ(delays.size(), 105u);
  for (std::size_t i = 1; i < delays.size(); ++i) {
    EXPECT_GE(Ms(delays[i]), 80) << i;
    EXPECT_LE(Ms(delays[i]), 110) << i;
  }
  EXPECT_GE(device.VirtualMs(), 10900);
  EXPECT_LE(device.VirtualMs(), 11000);
}

TEST_F(TraceTest, SluggishSleepsMakeTheTraceCatchUpWithoutWaiting) {
  ScriptedOptions options;
  options.OversleepMs = 250;  // every sleep overshoots by more than two checks' worth
  ScriptedDevice& device = Open(options);
  device.AddText("z");
  Run(Identity);
  const auto delays = Delays();
  ASSERT_GE(delays.size(), 2u);
  for (std::size_t i = 1; i < delays.size(); ++i) EXPECT_LE(Ms(delays[i]), 100) << i;
  EXPECT_LE(device.VirtualMs(), 1000 + 250 + 10000 + 250 + 10);
}

TEST(PacingTest, DelayIsTheRoundedTimeToTheTargetWithinTheSchedule) {
  const struct {
    long double Target, Elapsed;
    int16_t Delay;
  } cases[] = {
      {6 * 10.0L / 628, 0, 96},  // 95.54
      {0.0625L, 0, 62},          // 62.5: ties to even
      {0.1875L, 0, 188},         // 187.5
      {1.0L, 0.5L, 500},        {1.0L, 1.0L, 0},
      {5.0L, -86396.0L, 1000},  // read 4 s after midnight
      {0.1L, -86399.3L, -600},  // the 0.7 s since the start are past the target
      {40.0L, 0, 10000},        // never past the end of the schedule
      {40.0L, 8.0L, 2000},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PacingDelay(Real48FromExtended(ToExtended(c.Target)),
                          Real48FromExtended(ToExtended(c.Elapsed))),
              c.Delay)
        << c.Target << " at " << c.Elapsed;
  // Far behind, or a clock gone wrong: no wait, and no overflow on the way.
  for (long double elapsed : {100.0L, 40000.0L, 86399.0L, -1.0L, -50000.0L})
    EXPECT_LE(
        PacingDelay(Real48FromExtended(ToExtended(1.0L)), Real48FromExtended(ToExtended(elapsed))),
        0)
        << elapsed;
}

TEST(WaitForKeyTest, DiscardsWaitingKeysWholeThenTakesOneMore) {
  ScriptedDevice& device = OpenGraphicsScreen();
  device.AddText("ab", 0);
  device.AddKey(0x3B, 0);  // F1: 0, then its scan code
  device.AddText("z");
  ASSERT_TRUE(KeyWaiting());
  WaitForKey();
  EXPECT_TRUE(device.ScriptDone());
  EXPECT_FALSE(KeyWaiting());
}

TEST(WaitForKeyTest, TwoCodeFinalKeyLeavesItsScanCodeWaiting) {
  ScriptedDevice& device = OpenGraphicsScreen();
  device.AddKey(0x48);  // cursor up, typed while waiting
  WaitForKey();
  EXPECT_TRUE(device.ScriptDone());
  ASSERT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadKeyCode(), 0x48);
}

}  // namespace
