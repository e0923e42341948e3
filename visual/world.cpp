// The world window: [-10, 10] on both axes stretched over the whole screen, y pointing up.
#include <cmath>
#include <cstdint>

#include "platform/graph.h"
#include "visual/visual.h"

namespace {

// Held as 4-byte reals; both are exact.
constexpr float Shift = 10.0f;
constexpr float Span = 20.0f;

int16_t Saturate(long double value) {
  if (!(value >= -32768.0L)) return INT16_MIN;  // also NaN
  if (value > 32767.0L) return INT16_MAX;
  return static_cast<int16_t>(value);
}

bool OnScreen(long double value, int16_t max) {
  return value >= 0.0L && value <= max;
}

}  // namespace

// Sum, then product with the extent, then quotient, each rounded to the 64-bit significand; the
// last step rounds to the nearest integer, ties to even (rint in the default rounding mode; it
// skips the saving of the floating-point environment that makes nearbyint slow).
long double ScreenValueX(long double x, int16_t maxX) {
  return std::rint((x + Shift) * static_cast<long double>(maxX) / Span);
}

long double ScreenValueY(long double y, int16_t maxY) {
  return std::rint((Shift - y) * static_cast<long double>(maxY) / Span);
}

int16_t WorldToScreenX(double x) {
  return Saturate(ScreenValueX(x, ScreenMaxX()));
}
int16_t WorldToScreenY(double y) {
  return Saturate(ScreenValueY(y, ScreenMaxY()));
}

void PlotWorldPoint(double x, double y) {
  const long double sx = ScreenValueX(x, ScreenMaxX());
  const long double sy = ScreenValueY(y, ScreenMaxY());
  const uint16_t colour = MaxColour();
  if (OnScreen(sx, ScreenMaxX()) && OnScreen(sy, ScreenMaxY()))
    SetPixel(static_cast<int16_t>(sx), static_cast<int16_t>(sy), colour);
}
