// The display of one matrix: the static scene, a pause, the unit circle and its image traced over
// about ten seconds against the stopwatch, then a wait for a key.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/console.h"
#include "stopwatch/stopwatch.h"
#include "visual/visual.h"

namespace {

// 4-byte constants, both exact.
constexpr float Duration = 10.0f;
constexpr float MsPerSecond = 1000.0f;
// Extended constants: the angle step and the end angle.
constexpr long double AngleStep = 0.01L;
constexpr long double EndAngle = 6.283L;

constexpr long double SecondsPerDay = 86400.0L;

}  // namespace

int16_t PacingDelay(Real48 target, Real48 elapsed) {
  long double seconds = Real48ToExtended(elapsed);
  if (seconds < 0.0L) seconds += SecondsPerDay;  // started before midnight, read after it
  long double delay = std::rint((Real48ToExtended(target) - seconds) * MsPerSecond);
  // However the clock reads, never sleep past the end of the schedule.
  const long double left = std::rint((Duration - seconds) * MsPerSecond);
  delay = std::min({delay, left, static_cast<long double>(Duration * MsPerSecond)});
  if (!(delay >= -32768.0L)) delay = -32768.0L;  // far behind: no wait either way
  return static_cast<int16_t>(delay);
}

void Visualise(Matrix m) {
  const double a11 = m.A[0][0], a12 = m.A[0][1], a21 = m.A[1][0], a22 = m.A[1][1];
  DrawAxes();
  DrawEntries(m);
  DrawColumnVector("col1", 0, 0, a11, a21);
  DrawColumnVector("col2", 0, 0, a12, a22);

  if (!KeyWaiting()) DelayMs(1000);  // a waiting key skips the pause and stays waiting

  double theta = 0.0;
  int16_t count = 0;
  const int16_t steps = 628;
  const int16_t every = steps / 100;
  StartStopwatch();
  do {
    ++count;
    if (!KeyWaiting() && count % every == 0) {
      const Real48 elapsed = ElapsedSeconds();
      const Real48 target = Real48FromExtended(static_cast<long double>(count) * Duration / steps);
      const int16_t delay = PacingDelay(target, elapsed);
      if (delay > 0) DelayMs(static_cast<uint16_t>(delay));
    }
    // The run-time's functions work in extended precision; their results are stored as doubles.
    const auto c = static_cast<double>(std::cos(static_cast<long double>(theta)));
    const auto s = static_cast<double>(std::sin(static_cast<long double>(theta)));
    PlotWorldPoint(c, s);
    const auto u =
        static_cast<double>(static_cast<long double>(a11) * c + static_cast<long double>(a12) * s);
    const auto v =
        static_cast<double>(static_cast<long double>(a21) * c + static_cast<long double>(a22) * s);
    PlotWorldPoint(u, v);
    theta = static_cast<double>(AngleStep + theta);
  } while (!(theta > EndAngle));

  WaitForKey();
}

void WaitForKey() {
  while (KeyWaiting()) ReadKeyCode();
  ReadKeyCode();
}
