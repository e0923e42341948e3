#include "picture/text_raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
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

// A frame kept by drawing only the changed cells is at every step what drawing the whole screen
// gives, and the rectangles reported cover every pixel that changed: over screens that change a
// character, a line, the cursor or the colours at a time, as a console's do.
TEST(TextRaster, DrawingTheChangedCellsKeepsTheWholeFrame) {
  std::mt19937 random(20261224);
  Screen screen;
  screen.Cells.fill(' ');
  screen.TextAttribute = 0x07;
  TextLooks looks{};
  std::vector<uint8_t> kept(static_cast<std::size_t>(TextFrameWidth) * TextFrameHeight, 0);
  std::vector<uint8_t> whole, before;
  std::vector<PixelRect> rects;
  const char texts[] =
      " \x01\xDB"
      "aZ0-.#";
  for (int step = 0; step < 400; ++step) {
    const unsigned what = random() % 8;
    const int row = static_cast<int>(random() % TextRows);
    const int column = static_cast<int>(random() % TextColumns);
    if (what == 0) {
      screen.TextAttribute = static_cast<uint8_t>(random() % 4 == 0 ? 0x77 : random());
    } else if (what == 1) {
      screen.CursorRow = row;
      screen.CursorColumn = column;
    } else if (what == 2) {
      for (int c = 0; c < TextColumns; ++c)
        screen.Cells[static_cast<std::size_t>(row * TextColumns + c)] =
            static_cast<uint8_t>(texts[random() % (sizeof texts - 1)]);
    } else {
      screen.Cells[static_cast<std::size_t>(row * TextColumns + column)] =
          random() % 4 == 0 ? static_cast<uint8_t>(random())
                            : static_cast<uint8_t>(texts[random() % (sizeof texts - 1)]);
    }
    before = kept;
    rects.clear();
    RasterChangedText(screen, looks, kept.data(), TextFrameWidth, rects);
    RasterText(screen, whole);
    ASSERT_EQ(kept, whole) << "step " << step;
    for (int y = 0; y < TextFrameHeight; ++y)
      for (int x = 0; x < TextFrameWidth; ++x) {
        const std::size_t at = static_cast<std::size_t>(y * TextFrameWidth + x);
        if (before[at] == kept[at]) continue;
        const bool covered = std::any_of(rects.begin(), rects.end(), [&](const PixelRect& r) {
          return x >= r.X && x < r.X + r.W && y >= r.Y && y < r.Y + r.H;
        });
        ASSERT_TRUE(covered) << "step " << step << ": pixel " << x << "," << y;
      }
    for (std::size_t i = 1; i < rects.size(); ++i)
      ASSERT_GE(rects[i].Y, rects[i - 1].Y + rects[i - 1].H) << "top to bottom, apart";
  }
}

}  // namespace
