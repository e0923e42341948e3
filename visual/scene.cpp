// The static scene: the axes, the four entries at the bottom left and the labelled column vectors.
#include <cstdint>
#include <string>
#include <utility>

#include "numeric/extended.h"
#include "runtime/graph.h"
#include "visual/visual.h"

namespace {

const Extended Int16Min = ExtendedFromInt(-32768);
const Extended Int16Max = ExtendedFromInt(32767);

bool FitsInt16(Extended value) {
  return value >= Int16Min && value <= Int16Max;
}

int16_t ToInt16(Extended value) {
  return static_cast<int16_t>(ExtendedToInt(value));
}

Extended Larger(Extended a, Extended b) {
  return a < b ? b : a;
}

// A point in world or screen coordinates, carried in extended precision.
struct Point {
  Extended X, Y;
};

// A segment that is about to be clipped reaches at most this far beyond the window, so that its
// clipped ends lie off the screen and the line services decide which pixels are visible.
const Extended ClipLimit = ExtendedFromDouble(10.5);

// Liang-Barsky: narrows the parameter range [t0, t1] of from + t * (to - from) to the part inside
// the square [-ClipLimit, ClipLimit]^2. Parameters are measured from the endpoint nearer the
// window, so a far endpoint such as 1e300 does not swamp the visible coordinates by cancellation.
bool ClipToWindow(Point& from, Point& to) {
  const bool swap = Larger(Abs(to.X), Abs(to.Y)) < Larger(Abs(from.X), Abs(from.Y));
  if (swap) std::swap(from, to);
  const Extended dx = to.X - from.X;
  const Extended dy = to.Y - from.Y;
  Extended t0 = ExtendedFromInt(0), t1 = ExtendedFromInt(1);
  // Keeps the parameters with p * t <= q.
  auto edge = [&](Extended p, Extended q) {
    if (p == Extended{}) return q >= Extended{};
    const Extended r = q / p;
    if (p < Extended{}) {
      if (r > t1) return false;
      if (r > t0) t0 = r;
    } else {
      if (r < t0) return false;
      if (r < t1) t1 = r;
    }
    return true;
  };
  const bool visible = edge(-dx, from.X + ClipLimit) && edge(dx, ClipLimit - from.X) &&
                       edge(-dy, from.Y + ClipLimit) && edge(dy, ClipLimit - from.Y);
  if (visible) {
    const Point start = from;
    to = {start.X + t1 * dx, start.Y + t1 * dy};
    from = {start.X + t0 * dx, start.Y + t0 * dy};
  }
  if (swap) std::swap(from, to);
  return visible;
}

struct ScreenLine {
  Extended X1, Y1, X2, Y2;
};

ScreenLine MapLine(Point from, Point to) {
  return {ScreenValueX(from.X, ScreenMaxX()), ScreenValueY(from.Y, ScreenMaxY()),
          ScreenValueX(to.X, ScreenMaxX()), ScreenValueY(to.Y, ScreenMaxY())};
}

// True when DrawLine takes the line as it is: every end in 16 bits and the deltas within its
// limit (a line with a larger delta is not drawn at all).
bool Drawable(const ScreenLine& line) {
  return FitsInt16(line.X1) && FitsInt16(line.Y1) && FitsInt16(line.X2) && FitsInt16(line.Y2) &&
         FitsInt16(line.X2 - line.X1) && FitsInt16(line.Y2 - line.Y1);
}

void Draw(const ScreenLine& line) {
  DrawLine(ToInt16(line.X1), ToInt16(line.Y1), ToInt16(line.X2), ToInt16(line.Y2));
}

}  // namespace

void DrawAxes() {
  DrawLine(static_cast<int16_t>(ScreenMaxX() / 2), 0, static_cast<int16_t>(ScreenMaxX() / 2),
           ScreenMaxY());
  DrawLine(0, static_cast<int16_t>(ScreenMaxY() / 2), ScreenMaxX(),
           static_cast<int16_t>(ScreenMaxY() / 2));
}

void DrawEntries(Matrix m) {
  const std::string a11 = FormatEntry(m.A[0][0]);
  const std::string a12 = FormatEntry(m.A[0][1]);
  DrawText(30, static_cast<int16_t>(ScreenMaxY() - 50), a11);
  DrawText(70, static_cast<int16_t>(ScreenMaxY() - 50), a12);
  const std::string a21 = FormatEntry(m.A[1][0]);
  const std::string a22 = FormatEntry(m.A[1][1]);
  DrawText(30, static_cast<int16_t>(ScreenMaxY() - 30), a21);
  DrawText(70, static_cast<int16_t>(ScreenMaxY() - 30), a22);
}

void DrawColumnVector(std::string_view label, double x1, double y1, double x2, double y2) {
  const std::string text(label.substr(0, 255));
  const Point from{ExtendedFromDouble(x1), ExtendedFromDouble(y1)};
  const Point to{ExtendedFromDouble(x2), ExtendedFromDouble(y2)};
  const ScreenLine line = MapLine(from, to);
  if (Drawable(line)) {
    Draw(line);
  } else {
    Point start = from, end = to;
    if (ClipToWindow(start, end)) {
      const ScreenLine visible = MapLine(start, end);
      if (Drawable(visible)) Draw(visible);  // fails only on a screen wider than about 31000
    }
  }
  const Extended labelMax = ExtendedFromInt(32757), labelOffset = ExtendedFromInt(10);
  if (line.X2 >= Int16Min && line.X2 <= labelMax && line.Y2 >= Int16Min && line.Y2 <= labelMax)
    DrawText(ToInt16(line.X2 + labelOffset), ToInt16(line.Y2 + labelOffset), text);
}
