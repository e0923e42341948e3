#include "picture/changed_rects.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// The canvas keeps its copy inside a larger area: only the picture's part of each row is compared
// and updated, and the rectangles are the picture's own coordinates.
TEST(ChangedRects, ShownMayBeInsideAWiderArea) {
  constexpr int Width = 20, Height = 6, AreaWidth = 32, AreaHeight = 10, X0 = 6, Y0 = 2;
  std::vector<uint8_t> area(AreaWidth * AreaHeight, 7);
  std::vector<uint8_t> picture(Width * Height, 7);
  picture[1 * Width + 3] = 2;
  picture[2 * Width + 4] = 2;   // overlaps the row above's columns: the same rectangle
  picture[2 * Width + 19] = 2;  // the last column of the picture
  picture[5 * Width + 0] = 2;   // after an unchanged row: a rectangle of its own
  std::vector<uint8_t> expected = area;
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x)
      expected[static_cast<std::size_t>((Y0 + y) * AreaWidth + X0 + x)] =
          picture[static_cast<std::size_t>(y * Width + x)];

  std::vector<PixelRect> rects;
  FindChangedRects(picture.data(), Width, area.data() + Y0 * AreaWidth + X0, AreaWidth, Width,
                   Height, rects);
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[0].X, 3);
  EXPECT_EQ(rects[0].Y, 1);
  EXPECT_EQ(rects[0].W, 17);
  EXPECT_EQ(rects[0].H, 2);
  EXPECT_EQ(rects[1].X, 0);
  EXPECT_EQ(rects[1].Y, 5);
  EXPECT_EQ(rects[1].W, 1);
  EXPECT_EQ(rects[1].H, 1);
  EXPECT_EQ(area, expected);

  const PixelRect box = BoundingRect(rects);
  EXPECT_EQ(box.X, 0);
  EXPECT_EQ(box.Y, 1);
  EXPECT_EQ(box.W, 20);
  EXPECT_EQ(box.H, 5);
  EXPECT_EQ(BoundingRect({}).W, 0);
}

}  // namespace
