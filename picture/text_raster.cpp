/*
 * Turns the text screen into colour indices, either whole or only where cells changed. CellLook
 * reduces a cell to one number and RasterCell draws from that number alone, so equal looks mean
 * equal pixels and RasterChangedText can skip a cell by comparing them. This holds only while
 * looks and frame stay a pair: a frame cleared to 0 needs its looks zeroed too. PictureToShow
 * chooses between this drawing and the graphics frame.
 */
#include "picture/text_raster.h"

#include <cstring>

#include "device/palette.h"
#include "picture/font.h"

namespace {

constexpr int CursorTop = 14;  // the cursor is the cell's two bottom lines

// A look: the glyph's code (0, a blank glyph, for every cell drawn in its background alone), the
// foreground and background colours, and whether the cursor is on it.
constexpr uint32_t Look(uint8_t code, uint8_t foreground, uint8_t background, bool cursor) {
  // Character 0x41 in colour 7 on 1 gives 0x00010741; RasterCell unpacks with the same shifts.
  return code | uint32_t{foreground} << 8 | uint32_t{background} << 16 |
         (cursor ? uint32_t{1} << 24 : 0);
}

bool BlankGlyph(uint8_t code) {
  // Tests all eight glyph rows at once; byte order does not matter when comparing with zero.
  uint64_t rows;
  std::memcpy(&rows, GlyphRows(code), sizeof rows);
  return rows == 0;
}

uint32_t CellLook(const Screen& screen, int row, int column, bool cursor) {
  const auto foreground = static_cast<uint8_t>(screen.TextAttribute & 0x0F);
  // Without blinking the attribute's top bit brightens the background.
  const auto background = static_cast<uint8_t>(screen.TextAttribute >> 4);
  const uint8_t code = screen.Cells[static_cast<std::size_t>(row * TextColumns + column)];
  const bool atCursor = cursor && row == screen.CursorRow && column == screen.CursorColumn;
  const bool blank = BlankGlyph(code);
  // Only the background shows here, so it stands in for the foreground as well: a new text colour
  // then does not redraw blank cells. On background 0 the look is 0, which matches a fresh frame.
  if (foreground == background || (blank && !atCursor))
    return Look(0, background, background, false);
  return Look(blank ? 0 : code, foreground, background, atCursor);
}

// Draws a cell of that look at out, its pixel rows stride apart.
void RasterCell(uint32_t look, uint8_t* out, std::size_t stride) {
  const uint8_t* glyph = GlyphRows(static_cast<uint8_t>(look));
  const auto foreground = static_cast<uint8_t>(look >> 8);
  const auto background = static_cast<uint8_t>(look >> 16);
  const bool cursor = (look >> 24) != 0;
  for (int y = 0; y < TextCellHeight; ++y, out += stride) {
    // Halving y shows each glyph row twice; on the cursor lines a full row of foreground replaces
    // the glyph.
    const unsigned bits = cursor && y >= CursorTop ? 0xFFu : glyph[y / 2];
    for (int x = 0; x < TextCellWidth; ++x)
      out[x] = (bits & (0x80u >> x)) ? foreground : background;
  }
}

}  // namespace

void RasterText(const Screen& screen, std::vector<uint8_t>& frame, bool cursor) {
  frame.resize(static_cast<std::size_t>(TextFrameWidth) * TextFrameHeight);
  for (int row = 0; row < TextRows; ++row)
    for (int column = 0; column < TextColumns; ++column)
      RasterCell(CellLook(screen, row, column, cursor),
                 frame.data() + static_cast<std::size_t>(row * TextCellHeight * TextFrameWidth +
                                                         column * TextCellWidth),
                 TextFrameWidth);
}

void RasterChangedText(const Screen& screen, TextLooks& looks, uint8_t* frame, std::size_t stride,
                       std::vector<PixelRect>& out) {
  // The rectangle still growing from the rows above. A row without changes closes it, so whatever
  // is open always ends right above the current row.
  PixelRect open;
  for (int row = 0; row < TextRows; ++row) {
    int first = TextColumns, last = -1;
    for (int column = 0; column < TextColumns; ++column) {
      const uint32_t look = CellLook(screen, row, column, true);
      uint32_t& drawn = looks[static_cast<std::size_t>(row * TextColumns + column)];
      if (look == drawn) continue;
      drawn = look;
      RasterCell(look,
                 frame + static_cast<std::size_t>(row * TextCellHeight) * stride +
                     static_cast<std::size_t>(column * TextCellWidth),
                 stride);
      if (first > column) first = column;
      last = column;
    }
    if (last < 0) {
      if (!open.Empty()) out.push_back(open);
      open = {};
      continue;
    }
    const PixelRect span{first * TextCellWidth, row * TextCellHeight,
                         (last + 1 - first) * TextCellWidth, TextCellHeight};
    // Strict comparisons keep spans that only touch apart: columns 0 to 1 (X 0, W 16) above
    // columns 2 to 3 (X 16) stay two rectangles.
    if (!open.Empty() && span.X < open.X + open.W && open.X < span.X + span.W) {
      open = Covering(open, span);
    } else {
      if (!open.Empty()) out.push_back(open);
      open = span;
    }
  }
  if (!open.Empty()) out.push_back(open);
}

bool ShowsGraphicsFrame(const Screen& screen) {
  // A pixel count that does not fit the size makes PictureToShow fall back to the text screen.
  return screen.Graphics && screen.Width > 0 && screen.Height > 0 &&
         screen.Pixels.size() == static_cast<std::size_t>(screen.Width * screen.Height);
}

// The result points into screen or textFrame without copying, so it must not be used after either
// is destroyed or its pixels are resized.
ShownPicture PictureToShow(const Screen& screen, std::vector<uint8_t>& textFrame) {
  if (ShowsGraphicsFrame(screen))
    return {screen.Pixels.data(), screen.Width, screen.Height, &screen.Palette};
  RasterText(screen, textFrame);
  return {textFrame.data(), TextFrameWidth, TextFrameHeight, &StandardPalette};
}
