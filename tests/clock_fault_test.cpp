// The paced trace against a misbehaving clock on the scripted device: a start just before midnight,
// the time of day stepping an hour back or forward mid-trace, and delays that oversleep. However
// the clock behaves, the trace must end within about ten seconds (plus what the delays oversleep)
// and no single delay may reach past the end of the schedule.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "harness.h"

namespace {

constexpr int32_t Hundredths(int h, int m, int s, int c) {
  return ((h * 60 + m) * 60 + s) * 100 + c;
}
constexpr int32_t OneHour = Hundredths(1, 0, 0, 0);
constexpr int64_t ScheduleMs = 10000;
// The stopwatch reads hundredths, so its start may lie up to 10 ms before the true one.
constexpr int64_t ReadingSlackMs = 10;

struct ClockCase {
  const char* Name;
  int32_t Start;     // time of day at program start
  int64_t StepAtMs;  // virtual time of a clock step (0: none)
  int32_t StepHundredths;
  int64_t OversleepMs;
  bool KeepsPace;  // the clock stays truthful, so the trace must also take its full ten seconds
};

const ClockCase Cases[] = {
    {"CrossesMidnight", Hundredths(23, 59, 55, 0), 0, 0, 0, true},
    {"CrossesMidnightAtAnOddHundredth", Hundredths(23, 59, 54, 97), 0, 0, 0, true},
    {"StepsAnHourBack", Hundredths(12, 0, 0, 0), 6000, -OneHour, 0, false},
    {"StepsAnHourForward", Hundredths(12, 0, 0, 0), 6000, OneHour, 0, false},
    {"StepsBackOverMidnight", Hundredths(0, 0, 2, 0), 5000, -OneHour, 0, false},
    {"StepsForwardOverMidnight", Hundredths(23, 30, 0, 0), 4000, OneHour, 0, false},
    {"Oversleeps", Hundredths(12, 0, 0, 0), 0, 0, 200, true},
    {"OversleepsAcrossMidnight", Hundredths(23, 59, 56, 50), 0, 0, 200, true},
};

void PrintTo(const ClockCase& c, std::ostream* out) {
  *out << c.Name;
}

class ClockFaultTest : public ::testing::TestWithParam<ClockCase> {};

TEST_P(ClockFaultTest, TraceEndsOnScheduleAndNoDelayOutrunsIt) {
  const ClockCase& c = GetParam();
  ScriptedOptions options;
  options.StartTimeOfDay = c.Start;
  options.OversleepMs = c.OversleepMs;
  ScriptedDevice& device = InstallScriptedDevice(options);
  if (c.StepAtMs != 0) device.StepTimeOfDay(c.StepAtMs, c.StepHundredths);
  device.AddText("1 2\r");
  device.AddText("-3 0.5\r");
  device.AddText("x");
  device.AddText("0 0\r0 0\r");

  // The stopwatch start is the display's first clock reading.
  int64_t traceStart = -1, traceEnd = -1;
  struct Delay {
    int64_t At, Ms;
  };
  std::vector<Delay> delays;
  SetServiceLog([&](const std::string& call) {
    if (call.rfind("GetTimeOfDay", 0) == 0 && traceStart < 0) traceStart = device.VirtualMs();
    if (call.rfind("DelayMs ", 0) == 0 && traceStart >= 0)
      delays.push_back({device.VirtualMs(), std::stoll(call.substr(8))});
  });
  device.OnGraphicsWait = [&](const Screen&) { traceEnd = device.VirtualMs(); };
  int status = -1;
  try {
    status = RunProgram();
  } catch (const ScriptExhausted&) {
  }
  SetServiceLog(nullptr);

  ASSERT_EQ(status, 0);
  ASSERT_GE(traceStart, 0);
  ASSERT_GE(traceEnd, traceStart);
  const int64_t took = traceEnd - traceStart;
  EXPECT_LE(took, ScheduleMs + c.OversleepMs + ReadingSlackMs);
  if (c.KeepsPace) {
    EXPECT_GE(took, ScheduleMs * 99 / 100);  // paced, not run at full speed
  }
  for (const Delay& d : delays) {
    EXPECT_GT(d.Ms, 0);
    EXPECT_LE(d.Ms, ScheduleMs - (d.At - traceStart) + ReadingSlackMs)
        << "a delay at " << d.At - traceStart << " ms into the trace";
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, ClockFaultTest, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<ClockCase>& param) {
                           return std::string(param.param.Name);
                         });

}  // namespace
