#include "window/window_render.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "device/keys.h"

namespace {

// USB HID usages of the keys below (SDL's scan codes).
constexpr int UsageA = 4, UsageE = 8, UsageQ = 20, UsageX = 27, Usage1 = 30, UsageEnter = 40,
              UsageEscape = 41, UsageTab = 43, UsageSpace = 44, UsageMinus = 45, UsageF1 = 58,
              UsageF4 = 61, UsagePause = 72, UsageUp = 82, UsageKeypad2 = 90, UsageKeypadMinus = 86,
              UsageCapsLock = 57;

// "-" for nothing, "B" for Break, else as the key table tests write codes; "+drop" when the key's
// text is not typed text.
std::string Press(int usage, char32_t symbol, unsigned modifiers, bool leftAlt = false,
                  bool numLock = false) {
  WindowKeyPress press;
  press.Usage = usage;
  press.Symbol = symbol;
  press.Modifiers = modifiers;
  press.LeftAlt = leftAlt;
  press.NumLock = numLock;
  const WindowKeyResult r = MapWindowKey(press);
  std::string text = "-";
  if (r.Deliver && r.Event.Kind == InputKind::Break)
    text = "B";
  else if (r.Deliver && r.Event.Code == 0)
    text = "0:" + std::to_string(r.Event.Scan);
  else if (r.Deliver)
    text = std::to_string(r.Event.Code);
  return r.DropText ? text + "+drop" : text;
}

TEST(WindowKeys, PressesGiveThePcCodes) {
  struct Case {
    std::string Got, Expected;
  };
  const Case cases[] = {
      // Characters come as text input, in the layout's characters.
      {Press(UsageX, 'x', 0), "-"},
      {Press(UsageX, 'x', KeyShift), "-"},
      {Press(UsageSpace, ' ', 0), "-"},
      // Left Alt: the PC's Alt code, never the character.
      {Press(UsageX, 'x', KeyAlt, true), "0:45+drop"},
      {Press(Usage1, '1', KeyAlt, true), "0:120+drop"},
      {Press(UsageMinus, '-', KeyAlt, true), "0:130+drop"},
      {Press(UsageX, 'x', KeyAlt | KeyShift, true), "0:45+drop"},
      {Press(UsageF4, 0, KeyAlt, true), "0:107"},
      {Press(UsageEnter, '\r', KeyAlt, true), "0:28"},
      // Right Alt may be AltGr: its character comes as text.
      {Press(UsageE, 'e', KeyAlt), "-"},
      {Press(UsageE, 'e', KeyAlt | KeyCtrl), "-"},
      {Press(UsageUp, 0, KeyAlt), "0:152"},
      // Ctrl follows the layout's letters: Ctrl+A on an AZERTY keyboard's A (the Q position).
      {Press(UsageA, 'a', KeyCtrl), "1+drop"},
      {Press(UsageQ, 'a', KeyCtrl), "1+drop"},
      {Press(UsageA, 0, KeyCtrl), "1+drop"},
      {Press(Usage1, '1', KeyCtrl), "-+drop"},
      {Press(UsageKeypadMinus, '-', KeyCtrl), "0:142+drop"},
      // Keys without characters.
      {Press(UsageF1, 0, 0), "0:59"},
      {Press(UsageF1, 0, KeyShift), "0:84"},
      {Press(UsageUp, 0, KeyCtrl), "0:141"},
      {Press(UsageEnter, '\r', 0), "13"},
      {Press(UsageEnter, '\r', KeyCtrl), "10"},
      {Press(UsageTab, '\t', KeyShift), "0:15"},
      {Press(UsageEscape, 27, 0), "27"},
      {Press(UsageCapsLock, 0, 0), "-"},
      // Ctrl+Pause is Ctrl-Break; Pause alone nothing.
      {Press(UsagePause, 0, KeyCtrl), "B"},
      {Press(UsagePause, 0, 0), "-"},
      // The keypad: its cursor keys without Num Lock, its digits (as text) with it or with Shift.
      {Press(UsageKeypad2, 0, 0), "0:80"},
      {Press(UsageKeypad2, 0, KeyCtrl), "0:145"},
      {Press(UsageKeypad2, '2', 0, false, true), "-"},
      {Press(UsageKeypad2, '2', KeyShift), "-"},
      {Press(UsageKeypad2, 0, KeyShift, false, true), "0:80"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(cases[i].Got, cases[i].Expected) << "case " << i;
}

TEST(WindowLayout, WholeScalesWhereTheyFitElseTheLargestThatKeepsTheShape) {
  struct Case {
    int SurfaceWidth, SurfaceHeight, FrameWidth, FrameHeight;
    int Num, Den, OriginX, OriginY, DestWidth, DestHeight;
  };
  const Case cases[] = {
      {640, 480, 640, 480, 1, 1, 0, 0, 640, 480},
      {640, 480, 640, 400, 1, 1, 0, 40, 640, 400},
      {1000, 700, 640, 480, 1, 1, 180, 110, 640, 480},
      {1280, 960, 640, 480, 2, 1, 0, 0, 1280, 960},
      {1300, 1000, 640, 480, 2, 1, 10, 20, 1280, 960},
      {300, 225, 640, 480, 300, 640, 0, 0, 300, 225},
      {400, 200, 640, 480, 200, 480, 67, 0, 266, 200},
      {320, 400, 640, 400, 320, 640, 0, 100, 320, 200},
  };
  for (const Case& c : cases) {
    const WindowLayout fit =
        FitWindow(c.SurfaceWidth, c.SurfaceHeight, c.FrameWidth, c.FrameHeight);
    EXPECT_EQ(fit.Num * c.Den, c.Num * fit.Den) << c.SurfaceWidth << "x" << c.SurfaceHeight;
    EXPECT_EQ(fit.OriginX, c.OriginX) << c.SurfaceWidth << "x" << c.SurfaceHeight;
    EXPECT_EQ(fit.OriginY, c.OriginY) << c.SurfaceWidth << "x" << c.SurfaceHeight;
    EXPECT_EQ(fit.DestWidth, c.DestWidth) << c.SurfaceWidth << "x" << c.SurfaceHeight;
    EXPECT_EQ(fit.DestHeight, c.DestHeight) << c.SurfaceWidth << "x" << c.SurfaceHeight;
  }
}

// Shrunk, every source row and column is shown by exactly one window row and column, so no line
// drops out; enlarged, every window pixel shows the one source pixel under it.
TEST(WindowLayout, EverySourceLineIsShownExactlyOnce) {
  const int sizes[][2] = {{300, 225}, {320, 240}, {457, 343},  {200, 150},
                          {639, 479}, {640, 480}, {1280, 960}, {1000, 750}};
  for (const auto& size : sizes) {
    const WindowLayout fit = FitWindow(size[0], size[1], 640, 480);
    auto check = [&](const std::vector<int>& first, const std::vector<int>& count, int source) {
      std::vector<int> shown(static_cast<std::size_t>(source), 0);
      for (std::size_t d = 0; d < first.size(); ++d)
        for (int i = 0; i < count[d]; ++i) ++shown[static_cast<std::size_t>(first[d] + i)];
      for (int s = 0; s < source; ++s) {
        const int times = shown[static_cast<std::size_t>(s)];
        if (fit.Num < fit.Den)
          ASSERT_EQ(times, 1) << size[0] << "x" << size[1] << " source line " << s;
        else
          ASSERT_EQ(times, fit.Num) << size[0] << "x" << size[1] << " source line " << s;
      }
    };
    check(fit.ColumnFirst, fit.ColumnCount, 640);
    check(fit.RowFirst, fit.RowCount, 480);
  }
}

TEST(WindowLayout, ShrunkPixelsKeepTheBrightestTheyStandFor) {
  std::vector<uint8_t> frame(640 * 480, 0);
  for (int x = 0; x < 640; ++x) frame[static_cast<std::size_t>(241 * 640 + x)] = 7;  // an axis
  frame[static_cast<std::size_t>(101 * 640 + 333)] = 14;                             // one dot
  const WindowLayout fit = FitWindow(300, 225, 640, 480);
  std::vector<uint8_t> row(300);
  int axisRows = 0, dots = 0;
  for (int y = 0; y < fit.DestHeight; ++y) {
    ScaleRow(frame.data(), 640, fit, y, 0, fit.DestWidth, row.data());
    int lit = 0;
    for (uint8_t v : row) {
      lit += v == 7;
      dots += v == 14;
    }
    axisRows += lit == fit.DestWidth;
  }
  EXPECT_EQ(axisRows, 1);
  EXPECT_EQ(dots, 1);
}

// The destination rectangle of a source rectangle holds exactly the window pixels that show any of
// its pixels: nothing changed is left unsent, and nothing more is sent.
TEST(WindowLayout, DestinationOfARectangleIsExactlyWhatShowsIt) {
  std::mt19937 random(11);
  for (const auto& size :
       {std::pair{640, 480}, {1280, 960}, {960, 720}, {300, 225}, {457, 343}, {639, 479}}) {
    const WindowLayout fit = FitWindow(size.first, size.second, 640, 480);
    // Every single pixel of the first row and column (the frame's edges among them), then
    // rectangles anywhere.
    for (int trial = 0; trial < 640 + 480 + 200; ++trial) {
      int x = static_cast<int>(random() % 640), w = 1 + static_cast<int>(random() % 8);
      int y = static_cast<int>(random() % 480), h = 1 + static_cast<int>(random() % 8);
      if (trial < 640) x = trial, y = 0, w = h = 1;
      if (trial >= 640 && trial < 640 + 480) x = 0, y = trial - 640, w = h = 1;
      const PixelRect source{x, y, std::min(w, 640 - x), std::min(h, 480 - y)};
      const PixelRect d = DestinationOf(source, fit);
      auto overlaps = [](int first, int count, int from, int length) {
        return first < from + length && from < first + count;
      };
      for (int dx = 0; dx < fit.DestWidth; ++dx) {
        const bool inside = dx >= d.X && dx < d.X + d.W;
        const auto at = static_cast<std::size_t>(dx);
        ASSERT_EQ(inside, overlaps(fit.ColumnFirst[at], fit.ColumnCount[at], source.X, source.W))
            << size.first << " column " << dx << " for " << source.X << "+" << source.W;
      }
      for (int dy = 0; dy < fit.DestHeight; ++dy) {
        const bool inside = dy >= d.Y && dy < d.Y + d.H;
        const auto at = static_cast<std::size_t>(dy);
        ASSERT_EQ(inside, overlaps(fit.RowFirst[at], fit.RowCount[at], source.Y, source.H))
            << size.first << " row " << dy << " for " << source.Y << "+" << source.H;
      }
    }
  }
}

TEST(WindowChanges, RectanglesCoverEveryChangedPixelAndShownCatchesUp) {
  struct Case {
    const char* Name;
    std::vector<std::pair<int, int>> Pixels;  // changed (x, y)
    std::size_t Rects;
  };
  std::vector<std::pair<int, int>> manyRows;
  for (int y = 0; y < 80; y += 2) manyRows.push_back({5, y});
  const Case cases[] = {
      {"nothing", {}, 0},
      {"one pixel", {{10, 20}}, 1},
      {"a diagonal", {{10, 10}, {11, 11}, {12, 12}}, 1},
      {"apart in one row band", {{0, 5}, {600, 6}}, 2},
      {"rows apart", {{3, 3}, {3, 50}}, 2},
      {"too many", manyRows, 1},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> shown(640 * 100, 1), source = shown;
    for (auto [x, y] : c.Pixels) source[static_cast<std::size_t>(y * 640 + x)] = 9;
    std::vector<PixelRect> rects;
    FindChangedRects(source.data(), shown.data(), 640, 100, rects);
    EXPECT_EQ(rects.size(), c.Rects) << c.Name;
    EXPECT_EQ(shown, source) << c.Name;
    for (auto [x, y] : c.Pixels) {
      bool covered = false;
      for (const PixelRect& r : rects)
        covered |= x >= r.X && x < r.X + r.W && y >= r.Y && y < r.Y + r.H;
      EXPECT_TRUE(covered) << c.Name << " " << x << "," << y;
    }
  }
}

}  // namespace
