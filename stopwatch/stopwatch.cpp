// The stopwatch holds only the time of day it was started at; a reading is the difference of two
// seconds-of-day values, formed in the 6-byte real one rounded step at a time.
#include "stopwatch/stopwatch.h"

#include <cstdint>

#include "runtime/console.h"

namespace {

bool StopwatchStarted = false;
uint16_t StartHour = 0;
uint16_t StartMinute = 0;
uint16_t StartSecond = 0;
uint16_t StartHundredths = 0;

// hour * 3600 + (minute * 60 + (second + hundredths / 100)): the three terms first, in that order,
// then the sums from the inside out. The order fixes which roundings happen.
Real48 SecondsOfDay(uint16_t hour, uint16_t minute, uint16_t second, uint16_t hundredths) {
  const Real48 hourTerm = Real48Mul(Real48FromInt(hour), Real48FromInt(3600));
  const Real48 minuteTerm = Real48Mul(Real48FromInt(minute), Real48FromInt(60));
  const Real48 fractionTerm = Real48Div(Real48FromInt(hundredths), Real48FromInt(100));
  const Real48 seconds = Real48Add(Real48FromInt(second), fractionTerm);
  const Real48 minutesAndSeconds = Real48Add(minuteTerm, seconds);
  return Real48Add(hourTerm, minutesAndSeconds);
}

}  // namespace

void InitStopwatch() {
  StopwatchStarted = false;
  StartHour = StartMinute = StartSecond = StartHundredths = 0;
}

void StartStopwatch() {
  StopwatchStarted = true;
  GetTimeOfDay(StartHour, StartMinute, StartSecond, StartHundredths);
}

Real48 ElapsedSeconds() {
  if (!StopwatchStarted) return Real48{};
  uint16_t hour = 0;
  uint16_t minute = 0;
  uint16_t second = 0;
  uint16_t hundredths = 0;
  GetTimeOfDay(hour, minute, second, hundredths);
  const Real48 start = SecondsOfDay(StartHour, StartMinute, StartSecond, StartHundredths);
  const Real48 now = SecondsOfDay(hour, minute, second, hundredths);
  return Real48Sub(now, start);
}
