/*
 * Checks the mapping from world coordinates to pixels, where -10 to 10 spans the screen on both
 * axes and y points up. The same table is tried on the extended-precision functions with several
 * extents, then on the 16-bit functions of an opened screen. The plotting tests read the pixels
 * back, so they rely on the fixture opening a screen before each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "long_double.h"
#include "runtime/the_screen.h"
#include "visual/visual.h"
#include "visual_fixture.h"

namespace {

// Extent is the last pixel coordinate, not the width. The column is (World + 10) * Extent / 20 and
// the row (10 - World) * Extent / 20, both rounded: -7.5 on 20 gives 2.5 and 17.5, hence 2 and 18.
struct MappingCase {
  double World;
  int16_t Extent;
  long double ScreenX, ScreenY;
};

// 319.5, 174.5 and -31630.5 round to the even neighbour; (1, 0) lands on Round(11 * 639 / 20) =
// 351. Just left of 0 the sum 10 - 1e-17 survives only in extended precision, so the column is
// 319, not the 320 that a double sum would give.
const MappingCase MappingCases[] = {
    {10.0, 639, 639, 0},  {-10.0, 639, 0, 639},         {0.0, 639, 320, 320},
    {0.0, 479, 240, 240}, {10.0, 479, 479, 0},          {-10.0, 479, 0, 479},
    {0.0, 349, 174, 174}, {1.0, 639, 351, 288},         {-7.5, 20, 2, 18},
    {-6.5, 20, 4, 16},    {1000.0, 639, 32270, -31630}, {-1e-17, 639, 319, 320},
};

TEST(WorldTest, MapsTheWindowOntoTheScreenRoundingTiesToEven) {
  for (const MappingCase& c : MappingCases) {
    EXPECT_EQ(FromExtended(ScreenValueX(ExtendedFromDouble(c.World), c.Extent)), c.ScreenX)
        << c.World << " on " << c.Extent;
    EXPECT_EQ(FromExtended(ScreenValueY(ExtendedFromDouble(c.World), c.Extent)), c.ScreenY)
        << c.World << " on " << c.Extent;
  }
}

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenGraphicsScreen();
    // The pixel numbers in these tests hold for this size only; a failure here stops the test
    // before its body.
    ASSERT_EQ(ScreenMaxX(), 639);
    ASSERT_EQ(ScreenMaxY(), 479);
  }
};

// On the VGA screen the mapping is that of the table: corners, origin and ties alike.
TEST_F(ScreenTest, TheVgaScreenMapsAsTheTableSays) {
  for (const MappingCase& c : MappingCases) {
    // Rows with other extents fit neither axis of this screen and are passed over.
    if (c.Extent == 639) {
      EXPECT_EQ(WorldToScreenX(c.World), c.ScreenX) << c.World;
    }
    if (c.Extent == 479) {
      EXPECT_EQ(WorldToScreenY(c.World), c.ScreenY) << c.World;
    }
  }
}

TEST_F(ScreenTest, ValuesBeyondSixteenBitsSaturate) {
  EXPECT_EQ(WorldToScreenX(1e6), 32767);
  EXPECT_EQ(WorldToScreenX(-1e6), -32768);
  // Rows grow downwards, so a huge positive y saturates at the low end.
  EXPECT_EQ(WorldToScreenY(1e300), -32768);
  EXPECT_EQ(WorldToScreenY(-1e300), 32767);
  EXPECT_EQ(WorldToScreenX(std::numeric_limits<double>::quiet_NaN()), -32768);
}

TEST_F(ScreenTest, PlotLightsTheMappedPixelInTheLargestColour) {
  PlotWorldPoint(0, 0);
  PlotWorldPoint(10, -10);
  EXPECT_EQ(LitPixels(), (std::vector<std::pair<int, int>>{{320, 240}, {639, 479}}));
  EXPECT_EQ(PixelAt(320, 240), MaxColour());
}

TEST_F(ScreenTest, FarPointsAreDroppedInsteadOfWrappingOntoTheScreen) {
  // Each lands, taken modulo 2^16 or 2^32, on a visible pixel.
  const double wrapX16 = (65536.0 + 100.0) * 20.0 / 639.0 - 10.0;
  // The mapping solved backwards for row 65536 + 100, which sixteen bits would turn into row 100.
  const double wrapY16 = 10.0 - (65536.0 + 100.0) * 20.0 / 479.0;
  const double wrapX32 = (4294967296.0 + 100.0) * 20.0 / 639.0 - 10.0;
  // The values near 10 miss by one pixel: 10.02 gives 639.6, so column 640, and -10.02 gives -0.6,
  // so column -1.
  const double far[][2] = {{wrapX16, 0},
                           {0, wrapY16},
                           {wrapX32, 0},
                           {-wrapX16, 0},
                           {wrapX16, wrapY16},
                           {1e300, 1e300},
                           {-1e300, 0},
                           {0, 1e20},
                           {10.02, 0},
                           {0, -10.03},
                           {-10.02, 0},
                           {0, 10.03},
                           {std::numeric_limits<double>::infinity(), 0},
                           {std::numeric_limits<double>::quiet_NaN(), 0}};
  for (const auto& p : far) PlotWorldPoint(p[0], p[1]);
  EXPECT_TRUE(LitPixels().empty());
}

}  // namespace
