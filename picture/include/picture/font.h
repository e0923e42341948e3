// The built-in 8x8 font: used for graphics text and by devices that draw the text screen.
#pragma once

#include <cstdint>

// Eight bytes, the top row first; bit 7 is the leftmost pixel. Codes 32..126 and 160..255 (Latin-1)
// have their glyphs; 0, 32 and 160 are blank; every other code shows as a box.
const uint8_t* GlyphRows(uint8_t code);
