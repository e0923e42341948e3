// The static scene: the axes, the four entries at the bottom left and the labelled column vectors.
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/graph.h"
#include "visual/visual.h"

namespace {

bool FitsInt16(long double value) {
  return value >= -32768.0L && value <= 32767.0L;
}

// A point in world or screen coordinates, carried in extended precision.
struct Point {
  long double X, Y;
};

// A segment that is about to be clipped reaches at most this far beyond the window, so that its
// clipped ends lie off the screen and the line services decide which pixels are visible.
constexpr long double ClipLimit = 10.5L;

// Liang-Barsky: narrows the parameter range [t0, t1] of from + t * (to - from) to the part inside
// the square [-ClipLimit, ClipLimit]^2. Parameters are measured from the endpoint nearer the
// window, so a far endpoint such as 1e300 does not swamp the visible coordinates by cancellation.
bool ClipToWindow(Point& from, Point& to) {
  const bool swap =
      std::fmax(std::fabs(to.X), std::fabs(to.Y)) < std::fmax(std::fabs(from.X), std::fabs(from.Y));
  if (swap) std::swap(from, to);
  const long double dx = to.X - from.X;
  const long double dy = to.Y - from.Y;
  long double t0 = 0.0L, t1 = 1.0L;
  // Keeps the parameters with p * t <= q.
  auto edge = [&](long double p, long double q) {
    if (p == 0.0L) return q >= 0.0L;
    const long double r = q / p;
    if (p < 0.0L) {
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
  long double X1, Y1, X2, Y2;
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
  DrawLine(static_cast<int16_t>(line.X1), static_cast<int16_t>(line.Y1),
           static_cast<int16_t>(line.X2), static_cast<int16_t>(line.Y2));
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
  const Point from{x1, y1}, to{x2, y2};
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
  if (line.X2 >= -32768.0L && line.X2 <= 32757.0L && line.Y2 >= -32768.0L && line.Y2 <= 32757.0L)
    DrawText(static_cast<int16_t>(line.X2 + 10.0L), static_cast<int16_t>(line.Y2 + 10.0L), text);
}
