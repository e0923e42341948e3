#include "picture/text_raster.h"

#include "device/palette.h"
#include "picture/font.h"

namespace {
constexpr int CursorTop = 14;  // the cursor is the cell's two bottom lines
}

void RasterText(const Screen& screen, std::vector<uint8_t>& frame, bool cursor) {
  frame.resize(static_cast<std::size_t>(TextFrameWidth) * TextFrameHeight);
  const auto foreground = static_cast<uint8_t>(screen.TextAttribute & 0x0F);
  // Without blinking the attribute's top bit brightens the background.
  const auto background = static_cast<uint8_t>(screen.TextAttribute >> 4);
  for (int row = 0; row < TextRows; ++row) {
    for (int column = 0; column < TextColumns; ++column) {
      const uint8_t* glyph =
          GlyphRows(screen.Cells[static_cast<std::size_t>(row * TextColumns + column)]);
      const bool atCursor = cursor && row == screen.CursorRow && column == screen.CursorColumn;
      for (int y = 0; y < TextCellHeight; ++y) {
        uint8_t* out =
            frame.data() + static_cast<std::size_t>((row * TextCellHeight + y) * TextFrameWidth +
                                                    column * TextCellWidth);
        const unsigned bits = atCursor && y >= CursorTop ? 0xFFu : glyph[y / 2];
        for (int x = 0; x < TextCellWidth; ++x)
          out[x] = (bits & (0x80u >> x)) ? foreground : background;
      }
    }
  }
}

ShownPicture PictureToShow(const Screen& screen, std::vector<uint8_t>& textFrame) {
  if (screen.Graphics && screen.Width > 0 && screen.Height > 0 &&
      screen.Pixels.size() == static_cast<std::size_t>(screen.Width * screen.Height))
    return {screen.Pixels.data(), screen.Width, screen.Height, &screen.Palette};
  RasterText(screen, textFrame);
  return {textFrame.data(), TextFrameWidth, TextFrameHeight, &StandardPalette};
}
