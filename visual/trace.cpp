// The display of one matrix: the static scene, a pause, the unit circle and its image traced over
// about ten seconds against the stopwatch, then a wait for a key.
#include <algorithm>
#include <cstdint>

#include "numeric/extended.h"
#include "numeric/trig.h"
#include "runtime/console.h"
#include "stopwatch/stopwatch.h"
#include "visual/visual.h"

namespace {

// 4-byte constants, both exact.
constexpr float Duration = 10.0f;
constexpr float MsPerSecond = 1000.0f;
// Extended constants: the angle step and the end angle, each the nearest 64-bit value to its
// decimal (0.01 = 10^-2 correctly rounded, 6.283 = 6283 / 10^3 correctly rounded: one division of
// exact operands).
const Extended AngleStep = ExtendedFromInt(1) / ExtendedFromInt(100);
const Extended EndAngle = ExtendedFromInt(6283) / ExtendedFromInt(1000);

const Extended SecondsPerDay = ExtendedFromInt(86400);

}  // namespace

int16_t PacingDelay(Real48 target, Real48 elapsed) {
  const Extended duration = ExtendedFromDouble(Duration),
                 msPerSecond = ExtendedFromDouble(MsPerSecond);
  Extended seconds = Real48ToExtended(elapsed);
  if (seconds < Extended{}) seconds = seconds + SecondsPerDay;  // started before midnight
  Extended delay = RoundToInteger((Real48ToExtended(target) - seconds) * msPerSecond);
  // However the clock reads, never sleep past the end of the schedule.
  const Extended left = RoundToInteger((duration - seconds) * msPerSecond);
  delay = std::min({delay, left, ExtendedFromDouble(Duration * MsPerSecond)});
  if (!(delay >= ExtendedFromInt(-32768))) return -32768;  // far behind: no wait either way
  return static_cast<int16_t>(ExtendedToInt(delay));
}

void Visualise(Matrix m) {
  const double a11 = m.A[0][0], a12 = m.A[0][1], a21 = m.A[1][0], a22 = m.A[1][1];
  const Extended x11 = ExtendedFromDouble(a11), x12 = ExtendedFromDouble(a12);
  const Extended x21 = ExtendedFromDouble(a21), x22 = ExtendedFromDouble(a22);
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
      const Real48 target = Real48FromExtended(
          ExtendedFromInt(count) * ExtendedFromDouble(Duration) / ExtendedFromInt(steps));
      const int16_t delay = PacingDelay(target, elapsed);
      if (delay > 0) DelayMs(static_cast<uint16_t>(delay));
    }
    double c, s;
    CosSin(theta, c, s);
    PlotWorldPoint(c, s);
    const Extended ec = ExtendedFromDouble(c), es = ExtendedFromDouble(s);
    const double u = ExtendedToDouble(x11 * ec + x12 * es);
    const double v = ExtendedToDouble(x21 * ec + x22 * es);
    PlotWorldPoint(u, v);
    theta = ExtendedToDouble(AngleStep + ExtendedFromDouble(theta));
  } while (!(ExtendedFromDouble(theta) > EndAngle));

  WaitForKey();
}

void WaitForKey() {
  while (KeyWaiting()) ReadKeyCode();
  ReadKeyCode();
}
