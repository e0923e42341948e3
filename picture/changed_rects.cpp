#include "picture/changed_rects.h"

#include <algorithm>
#include <cstring>

namespace {

// During the trace this runs for every row of every frame and finds nearly all of them as they
// were. WebAssembly's memcmp goes byte by byte, so there rows are compared eight bytes at a time.
bool SameRow(const uint8_t* a, const uint8_t* b, std::size_t count) {
#ifdef __EMSCRIPTEN__
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) return false;
  }
  for (; i < count; ++i)
    if (a[i] != b[i]) return false;
  return true;
#else
  return std::memcmp(a, b, count) == 0;
#endif
}

}  // namespace

void FindChangedRects(const uint8_t* source, std::size_t sourceStride, uint8_t* shown,
                      std::size_t shownStride, int width, int height, std::vector<PixelRect>& out) {
  out.clear();
  PixelRect open;
  for (int y = 0; y < height; ++y) {
    const uint8_t* in = source + static_cast<std::size_t>(y) * sourceStride;
    uint8_t* now = shown + static_cast<std::size_t>(y) * shownStride;
    if (SameRow(in, now, static_cast<std::size_t>(width))) {
      if (open.H > 0) out.push_back(open);
      open.H = 0;
      continue;
    }
    int left = 0, right = width;
    while (in[left] == now[left]) ++left;
    while (in[right - 1] == now[right - 1]) --right;
    std::memcpy(now + left, in + left, static_cast<std::size_t>(right - left));
    if (open.H > 0 && left <= open.X + open.W && right >= open.X) {
      const int x = std::min(open.X, left);
      open.W = std::max(open.X + open.W, right) - x;
      open.X = x;
      ++open.H;
    } else {
      if (open.H > 0) out.push_back(open);
      open = {left, y, right - left, 1};
    }
  }
  if (open.H > 0) out.push_back(open);
}

PixelRect BoundingRect(const std::vector<PixelRect>& rects) {
  PixelRect box;
  for (const PixelRect& r : rects) box = Covering(box, r);
  return box;
}
