#include "picture/text_raster.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/screen.h"

namespace {

// A part of the frame as text: '#' for the foreground (yellow, 0x0E), '.' for the background
// (blue, 0x01), '?' for anything else; one line a pixel row.
std::string Picture(const std::vector<uint8_t>& frame, int left, int top, int width, int height) {
  std::string picture;
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) {
      const uint8_t pixel = frame[static_cast<std::size_t>(y * TextFrameWidth + x)];
      picture += pixel == 0x0E ? '#' : pixel == 0x01 ? '.' : '?';
    }
    picture += '\n';
  }
  return picture;
}

// Each cell is its 8x8 glyph with every row doubled, in the attribute's colours; the cursor cell
// has its two bottom lines lit.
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

  // The top-left cell and the blank one beside it.
  EXPECT_EQ(Picture(frame, 0, 0, 16, 16),
            "..###...........\n"
            "..###...........\n"
            ".#...#..........\n"
            ".#...#..........\n"
            ".#...#..........\n"
            ".#...#..........\n"
            ".#####..........\n"
            ".#####..........\n"
            ".#...#..........\n"
            ".#...#..........\n"
            ".#...#..........\n"
            ".#...#..........\n"
            ".#...#..........\n"
            ".#...#..........\n"
            "................\n"
            "................\n");
  // The bottom-right cell.
  EXPECT_EQ(Picture(frame, 632, 384, 8, 16),
            "..#.#...\n"
            "..#.#...\n"
            "..#.#...\n"
            "..#.#...\n"
            ".#####..\n"
            ".#####..\n"
            "..#.#...\n"
            "..#.#...\n"
            ".#####..\n"
            ".#####..\n"
            "..#.#...\n"
            "..#.#...\n"
            "..#.#...\n"
            "..#.#...\n"
            "........\n"
            "........\n");
  // The cursor on a blank cell: its two bottom lines.
  const std::string blank(8, '.');
  std::string cursor;
  for (int y = 0; y < 14; ++y) cursor += blank + '\n';
  cursor += "########\n########\n";
  EXPECT_EQ(Picture(frame, 40, 48, 8, 16), cursor);

  RasterText(screen, frame, false);
  std::string hidden;
  for (int y = 0; y < 16; ++y) hidden += blank + '\n';
  EXPECT_EQ(Picture(frame, 40, 48, 8, 16), hidden) << "no cursor when it is not shown";
}

}  // namespace
