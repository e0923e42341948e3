// The text screen as a picture: 80x25 cells of 8x16 pixels (the 8x8 glyph rows doubled, as on a
// VGA text screen), one colour index per pixel in the standard palette. Devices that show pixels
// draw the text screen with it, and so can image export.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "device/screen.h"

constexpr int TextCellWidth = 8;
constexpr int TextCellHeight = 16;
constexpr int TextFrameWidth = TextColumns * TextCellWidth;  // 640
constexpr int TextFrameHeight = TextRows * TextCellHeight;   // 400

// Draws the text screen into frame (resized to TextFrameWidth x TextFrameHeight, row by row), with
// the cursor as the two bottom lines of its cell when cursor is set. The colours are indices into
// StandardPalette (device/palette.h).
void RasterText(const Screen& screen, std::vector<uint8_t>& frame, bool cursor = true);

// What a device that shows pixels puts up: the graphics frame while graphics is showing, else the
// text screen drawn into textFrame (in the standard palette).
struct ShownPicture {
  const uint8_t* Pixels;
  int Width, Height;
  const std::array<Rgb, 16>* Palette;
};
ShownPicture PictureToShow(const Screen& screen, std::vector<uint8_t>& textFrame);
