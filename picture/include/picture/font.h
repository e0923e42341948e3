// The built-in 8x8 font: used for graphics text and by devices that draw the text screen.
#pragma once

#include <cstdint>
#include <string_view>

// Eight bytes, the top row first; bit 7 is the leftmost pixel. Codes 32..126 and 160..255 (Latin-1)
// have their glyphs; 0, 32 and 160 are blank; every other code shows as a box.
const uint8_t* GlyphRows(uint8_t code);

constexpr int GlyphSize = 8;

// Calls plot(x, y) for each pixel that the glyphs of text light, the first glyph's top-left pixel
// at (left, top) and each next one GlyphSize to the right of it. Glyphs that start at or right of
// endX are left out; plot clips the rest.
template <typename Plot>
void ForEachTextPixel(std::string_view text, int left, int top, int endX, Plot&& plot) {
  for (char c : text) {
    if (left >= endX) return;
    const uint8_t* rows = GlyphRows(static_cast<uint8_t>(c));
    for (int row = 0; row < GlyphSize; ++row)
      for (int column = 0; column < GlyphSize; ++column)
        if (rows[row] & (0x80 >> column)) plot(left + column, top + row);
    left += GlyphSize;
  }
}
