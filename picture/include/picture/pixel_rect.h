// A rectangle of a picture's pixels: a part that changed, what a recording keeps of a present,
// what a frame of an animation redraws.
#pragma once

#include <algorithm>

struct PixelRect {
  int X = 0, Y = 0, W = 0, H = 0;
  bool Empty() const { return W <= 0 || H <= 0; }
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The smallest rectangle that covers a and b; an empty one covers nothing.
inline PixelRect Covering(const PixelRect& a, const PixelRect& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  const int x = std::min(a.X, b.X), y = std::min(a.Y, b.Y);
  return {x, y, std::max(a.X + a.W, b.X + b.W) - x, std::max(a.Y + a.H, b.Y + b.H) - y};
}
