#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "runtime/the_screen.h"
#include "visual/visual.h"
#include "visual_fixture.h"

namespace {

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override { OpenGraphicsScreen(); }
};

TEST_F(SceneTest, AxesRunThroughTheHalvedExtentsNotTheMappedOrigin) {
  DrawAxes();
  const auto lit = LitPixels();
  EXPECT_EQ(lit.size(), 640u + 480u - 1u);
  for (auto [x, y] : lit) EXPECT_TRUE(x == 319 || y == 239) << x << "," << y;
  EXPECT_EQ(PixelAt(319, 0), MaxColour());
  EXPECT_EQ(PixelAt(319, 479), MaxColour());
  EXPECT_EQ(PixelAt(639, 239), MaxColour());
  EXPECT_EQ(PixelAt(320, 240), 0);  // where the world origin maps
}

TEST_F(SceneTest, EntriesStandAsATableAtTheBottomLeft) {
  DrawEntries(Matrix{{{1, -123.45}, {0.25, 1e10}}});
  ASSERT_EQ(TheScreen.Texts.size(), 4u);
  const struct {
    int X, Y;
    const char* Text;
  } expected[] = {{30, 429, "1.0"}, {70, 429, "-123."}, {30, 449, "0.3"}, {70, 449, "10000"}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(TheScreen.Texts[i].X, expected[i].X) << i;
    EXPECT_EQ(TheScreen.Texts[i].Y, expected[i].Y) << i;
    EXPECT_EQ(TheScreen.Texts[i].Text, expected[i].Text) << i;
  }
}

TEST_F(SceneTest, ZeroColumnIsOnePixelAtTheOriginWithItsLabelBelowRight) {
  DrawColumnVector("col1", 0, 0, 0, 0);
  ASSERT_EQ(TheScreen.Texts.size(), 1u);
  EXPECT_EQ(TheScreen.Texts[0].X, 330);
  EXPECT_EQ(TheScreen.Texts[0].Y, 250);
  EXPECT_EQ(TheScreen.Texts[0].Text, "col1");
  // The glyphs start 10 pixels away, so the origin pixel stands alone around it.
  for (int y = 230; y <= 249; ++y)
    for (int x = 310; x <= 329; ++x)
      EXPECT_EQ(PixelAt(x, y) != 0, x == 320 && y == 240) << x << "," << y;
}

// A segment whose ends fit in 16 bits is handed to the line services unchanged, the label after it.
TEST_F(SceneTest, ColumnThatFitsIsTheLineBetweenTheMappedEnds) {
  const struct {
    double X, Y;
    int16_t ScreenX, ScreenY;
  } cases[] = {{1, 0, 351, 240}, {3, 2, 415, 192}, {-9, -9.5, 32, 467}, {1000, 0, 32270, 240}};
  for (const auto& c : cases) {
    OpenGraphicsScreen();
    ASSERT_EQ(WorldToScreenX(c.X), c.ScreenX);
    ASSERT_EQ(WorldToScreenY(c.Y), c.ScreenY);
    DrawLine(320, 240, c.ScreenX, c.ScreenY);
    DrawText(static_cast<int16_t>(c.ScreenX + 10), static_cast<int16_t>(c.ScreenY + 10), "col2");
    const std::vector<uint8_t> direct = TheScreen.Pixels;
    OpenGraphicsScreen();
    DrawColumnVector("col2", 0, 0, c.X, c.Y);
    EXPECT_TRUE(TheScreen.Pixels == direct) << c.X << "," << c.Y;
  }
}

// Distance in pixels from (px, py) to the true segment from the origin to (x, y), in the
// unrounded screen coordinates. The direction is taken from the tip scaled down to at most 1, so
// that 1e300 tips stay in range in doubles; the length only bounds the part that is measured.
double DistanceToSegment(int px, int py, double x, double y) {
  const double ox = 319.5, oy = 239.5;
  const double scale = std::max(std::fabs(x), std::fabs(y));
  const double dx = x / scale * 639 / 20, dy = -y / scale * 479 / 20;
  const double ux = dx / std::hypot(dx, dy), uy = dy / std::hypot(dx, dy);
  const double length = scale * std::hypot(dx, dy);  // may be infinite: far beyond the screen
  const double along = std::clamp((px - ox) * ux + (py - oy) * uy, 0.0, length);
  return std::hypot(px - (ox + along * ux), py - (oy + along * uy));
}

// Each end rounds by up to half a pixel in x and in y, and the pixels of a line lie within half a
// pixel of the line between its rounded ends.
constexpr double Tolerance = 1.25;

TEST_F(SceneTest, HugeColumnsDrawJustTheVisiblePartOfTheTrueSegment) {
  const double tips[][2] = {
      {1e6, 0},         {-1e6, 0},           {0, 1e6},        {0, -1e6},   {1e6, 1e6},
      {-1e6, 3e6},      {1e300, 1e300},      {-1e300, 1e300}, {1e300, -3}, {1e300, 1e6},
      {-1e300, -2e299}, {3e299, -1e300},     {5000, 5000},    {1030, 0},   {2054.3, -123.4},
      {-900, 900},      {1.7e308, -1.7e308}, {1e20, 1e300},   {15, -1e9},
  };
  for (const auto& tip : tips) {
    OpenGraphicsScreen();
    DrawColumnVector("col1", 0, 0, tip[0], tip[1]);
    const auto lit = LitPixels();
    ASSERT_FALSE(lit.empty()) << tip[0] << "," << tip[1];
    for (auto [px, py] : lit)
      ASSERT_LE(DistanceToSegment(px, py, tip[0], tip[1]), Tolerance)
          << tip[0] << "," << tip[1] << " lights " << px << "," << py;
    // And the whole visible part is there: every point of the true segment well inside the screen
    // has a lit pixel next to it.
    const double big = std::max(std::fabs(tip[0]), std::fabs(tip[1]));
    const double dx = tip[0] / big * 639 / 20, dy = -tip[1] / big * 479 / 20;
    const double scale = std::max(std::fabs(dx), std::fabs(dy));
    for (double t = 0; t <= 800; t += 0.25) {
      const double sx = 319.5 + t * dx / scale, sy = 239.5 + t * dy / scale;
      if (sx < 1 || sx > 638 || sy < 1 || sy > 478) continue;
      const bool near = std::any_of(lit.begin(), lit.end(), [&](auto p) {
        return std::hypot(p.first - sx, p.second - sy) <= Tolerance;
      });
      ASSERT_TRUE(near) << tip[0] << "," << tip[1] << " misses " << sx << "," << sy;
    }
    // A label whose position would not fit in 16 bits is left out rather than wrapped.
    for (const TextRun& run : TheScreen.Texts) {
      EXPECT_EQ(run.X, ExtendedToInt(ScreenValueX(ExtendedFromDouble(tip[0]), 639)) + 10);
      EXPECT_EQ(run.Y, ExtendedToInt(ScreenValueY(ExtendedFromDouble(tip[1]), 479)) + 10);
    }
  }
}

TEST_F(SceneTest, LabelIsDrawnWhileItsPositionFits) {
  // Tips at columns 32757 and 32758: the label would stand at 32767 and 32768.
  const double fits = (32757.0 + 0.25) * 20 / 639 - 10;
  const double beyond = (32758.0 + 0.25) * 20 / 639 - 10;
  ASSERT_EQ(ExtendedToInt(ScreenValueX(ExtendedFromDouble(fits), 639)), 32757);
  ASSERT_EQ(ExtendedToInt(ScreenValueX(ExtendedFromDouble(beyond), 639)), 32758);
  DrawColumnVector("col1", 0, 0, fits, 0);
  DrawColumnVector("col2", 0, 0, beyond, 0);
  ASSERT_EQ(TheScreen.Texts.size(), 1u);
  EXPECT_EQ(TheScreen.Texts[0].Text, "col1");
  EXPECT_EQ(TheScreen.Texts[0].X, 32767);
}

}  // namespace
