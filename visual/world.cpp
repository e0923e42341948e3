// The world window: [-10, 10] on both axes stretched over the whole screen, y pointing up.
#include <cstdint>

#include "numeric/extended.h"
#include "runtime/graph.h"
#include "visual/visual.h"

namespace {

// Held as 4-byte reals; both are exact.
constexpr float ShiftReal = 10.0f;
constexpr float SpanReal = 20.0f;
const Extended Shift = ExtendedFromDouble(ShiftReal);
const Extended Span = ExtendedFromDouble(SpanReal);
// Converted once: the trace saturates two coordinates a point.
const Extended Lowest = ExtendedFromInt(INT16_MIN);
const Extended Highest = ExtendedFromInt(INT16_MAX);

int16_t Saturate(Extended value) {
  if (!(value >= Lowest)) return INT16_MIN;  // also NaN
  if (value > Highest) return INT16_MAX;
  return static_cast<int16_t>(ExtendedToInt(value));
}

Extended ScreenX(Extended x, Extended maxX) {
  return RoundToInteger((x + Shift) * maxX / Span);
}

Extended ScreenY(Extended y, Extended maxY) {
  return RoundToInteger((Shift - y) * maxY / Span);
}

}  // namespace

// Sum, then product with the extent, then quotient, each rounded to the 64-bit significand; the
// last step rounds to the nearest integer, ties to even.
Extended ScreenValueX(Extended x, int16_t maxX) {
  return ScreenX(x, ExtendedFromInt(maxX));
}

Extended ScreenValueY(Extended y, int16_t maxY) {
  return ScreenY(y, ExtendedFromInt(maxY));
}

int16_t WorldToScreenX(double x) {
  return Saturate(ScreenValueX(ExtendedFromDouble(x), ScreenMaxX()));
}
int16_t WorldToScreenY(double y) {
  return Saturate(ScreenValueY(ExtendedFromDouble(y), ScreenMaxY()));
}

void PlotWorldPoint(double x, double y) {
  const int16_t sx = WorldToScreenX(x), sy = WorldToScreenY(y);
  SetPixel(sx, sy, MaxColour());
}
