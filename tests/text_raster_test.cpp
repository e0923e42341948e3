#include "picture/text_raster.h"

#include <gtest/gtest.h>

#include <vector>

#include "device/screen.h"
#include "picture/font.h"

namespace {

uint8_t PixelAt(const std::vector<uint8_t>& frame, int x, int y) {
  return frame[static_cast<std::size_t>(y * TextFrameWidth + x)];
}

// Each cell's pixels are its glyph with every row doubled, in the attribute's colours; the
// cursor cell has its two bottom lines lit.
TEST(TextRaster, CellsShowTheirGlyphsAndTheCursor) {
  Screen screen;
  screen.Cells.fill(' ');
  screen.Cells[0] = 'A';
  screen.Cells[TextColumns * 24 + 79] = '#';
  screen.TextAttribute = 0x1E;  // yellow on blue
  screen.CursorRow = 3;
  screen.CursorColumn = 5;
  std::vector<uint8_t> frame;
  RasterText(screen, frame);
  ASSERT_EQ(frame.size(), static_cast<std::size_t>(640 * 400));
  struct Cell {
    int Column, Row;
    uint8_t Code;
  };
  for (const Cell& cell : {Cell{0, 0, 'A'}, Cell{79, 24, '#'}, Cell{1, 0, ' '}}) {
    const uint8_t* glyph = GlyphRows(cell.Code);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 8; ++x)
        ASSERT_EQ(PixelAt(frame, cell.Column * 8 + x, cell.Row * 16 + y),
                  (glyph[y / 2] & (0x80 >> x)) ? 0x0E : 0x01)
            << cell.Column << "," << cell.Row << " at " << x << "," << y;
  }
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(PixelAt(frame, 5 * 8 + x, 3 * 16 + y), y >= 14 ? 0x0E : 0x01) << x << "," << y;

  RasterText(screen, frame, false);
  EXPECT_EQ(PixelAt(frame, 5 * 8, 3 * 16 + 15), 0x01);
}

}  // namespace
